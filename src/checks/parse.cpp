#include "checks/parse.h"

#include <vector>

#include "client/text_input.h"
#include "present/display.h"
#include "present/progress.h"
#include "present/text.h"

namespace ulvenark {

namespace {

// A column as the table shows it: its name for the header (sanitised) and
// the key of a record's field for it (its display form as received). Worked
// out once per column, not once per record.
struct Column {
  std::string name;
  std::string key;
};

std::vector<Column> columnsOf(const Value& columns) {
  std::vector<Column> out;
  for (const Value& column : columns.items()) out.push_back({str(column), displayForm(column)});
  return out;
}

void showTable(Output& io, const std::vector<Column>& columns, const Value& records) {
  BufferedWriter table(io.out());
  std::string row = "line,";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) row += ',';
    row += csvCell(columns[i].name);
  }
  table.write(row + "\n");
  for (const Value& record : records.items()) {
    // The line number is a cell like any other: text from the network must
    // not break the table or start a formula.
    row = csvCell(shown(record["line"])) + ",";
    Value fields = record["fields"];
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) row += ',';
      row += csvCell(str(fields[columns[i].key]));
    }
    table.write(row + "\n");
  }
}

void showRecords(Output& io, const Value& answer, const std::vector<Column>& columns,
                 const Value& records) {
  io.out().write(str(answer["format"]) + ", " + shown(answer["lines"]) + " lines\n");
  for (const Value& record : records.items()) {
    std::string pairs;
    Value fields = record["fields"];
    for (const Column& column : columns) {
      std::string value = str(fields[column.key]);
      if (value.empty()) continue;
      if (!pairs.empty()) pairs += "  ";
      pairs += styled("2", column.name + "=", io.colorOn()) + value;
    }
    io.out().write(shown(record["line"]) + "  " + pairs + "\n");
  }
}

}  // namespace

Expected<DecodedAnswer> parseLog(Api& api, Output& io, const std::string& path) {
  // Reading a large input takes a while too, so the indicator starts first.
  Progress progress(io, "Reading the log");
  InputText input = readText(path);
  if (!input.notice.empty()) io.err().write(input.notice);
  Expected<DecodedAnswer> answer =
      api.post("/logs/parse", Value::object({{"log", Value::string(std::move(input.text))}}));
  progress.stop();
  return answer;
}

int showParse(Output& io, const DecodedAnswer& answer, bool csv) {
  if (io.json()) return 0;  // the table would be thrown away unseen
  std::vector<Column> columns = columnsOf(answer["columns"]);
  Value records = answer["records"];
  if (csv) {
    showTable(io, columns, records);
  } else {
    showRecords(io, answer, columns, records);
  }
  return 0;
}

std::string csvCell(std::string_view text) {
  std::string cell;
  if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos) {
    cell = "'";
  }
  cell += text;
  if (cell.find_first_of(",\"\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace ulvenark
