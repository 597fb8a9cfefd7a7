#include "checks/parse.h"

#include "client/text_input.h"
#include "present/display.h"
#include "present/progress.h"
#include "present/text.h"

namespace ulvenark {

namespace {

// A record's value for a column: its field named by the column as received.
const Value& fieldOf(const Value& record, const Value& column) {
  return record["fields"][displayForm(column)];
}

void showTable(Output& io, const Value::Array& columns, const Value::Array& records) {
  BufferedWriter table(io.out());
  std::string row = "line,";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) row += ',';
    row += csvCell(str(columns[i]));
  }
  table.write(row + "\n");
  for (const Value& record : records) {
    // The line number is a cell like any other: text from the network must
    // not break the table or start a formula.
    row = csvCell(shown(record["line"])) + ",";
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) row += ',';
      row += csvCell(str(fieldOf(record, columns[i])));
    }
    table.write(row + "\n");
  }
}

void showRecords(Output& io, const Value& answer, const Value::Array& columns,
                 const Value::Array& records) {
  io.out().write(str(answer["format"]) + ", " + shown(answer["lines"]) + " lines\n");
  for (const Value& record : records) {
    std::string pairs;
    for (const Value& column : columns) {
      std::string value = str(fieldOf(record, column));
      if (value.empty()) continue;
      if (!pairs.empty()) pairs += "  ";
      pairs += styled("2", str(column) + "=", io.colorOn()) + value;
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
  const Value::Array& columns = answer["columns"].items();
  const Value::Array& records = answer["records"].items();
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
