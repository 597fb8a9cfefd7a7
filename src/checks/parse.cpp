#include "checks/parse.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "client/text_input.h"
#include "json/strings.h"
#include "present/display.h"
#include "present/progress.h"
#include "present/text.h"
#include "util/utf8.h"

namespace ulvenark {

namespace {

// Columns named by strings longer than this are read from the answer each
// time they are needed rather than held three times over.
constexpr std::size_t kHeldName = 4096;  // raw bytes

// A column as the table shows it: its name for the header (str()) and the key
// of a record's field for it (its display form as received, with bytes that
// are not UTF-8 as U+FFFD, as keys are compared). Worked out once per column,
// not once per record, unless the column is a long string: then both are
// read from `value` when needed.
struct Column {
  Value value;
  bool held = true;
  std::string name;
  std::string key;
};

// A column's key, or a field's, a byte at a time.
class KeyBytes {
 public:
  explicit KeyBytes(std::string_view text) : text_(text) {}
  explicit KeyBytes(const Column& column)
      : text_(column.key), mended_(column.held ? std::string_view() : inner(column.value.raw())), read_(!column.held) {}

  // The next byte, or -1 at the end.
  int next() {
    if (read_) return mended_.next();
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : -1;
  }

 private:
  static std::string_view inner(std::string_view quoted) { return quoted.substr(1, quoted.size() - 2); }

  std::string_view text_;
  std::size_t at_ = 0;
  MendedReader mended_{std::string_view()};
  bool read_ = false;
};

// The columns, and their places in order of their keys: a record's field
// finds the columns it fills by a search.
struct Columns {
  std::vector<Column> shown;
  std::vector<std::size_t> byKey;

  int compare(std::size_t place, std::string_view key) const {
    const Column& column = shown[place];
    if (column.held) return std::string_view(column.key).compare(key);
    return compareBytes(KeyBytes(column), KeyBytes(key));
  }
  bool before(std::size_t a, std::size_t b) const {
    if (shown[a].held && shown[b].held) return shown[a].key < shown[b].key;
    return compareBytes(KeyBytes(shown[a]), KeyBytes(shown[b])) < 0;
  }
  // The column's name, as text or read from the answer.
  void writeName(Line& line, std::size_t place) const {
    if (shown[place].held) {
      line.text(shown[place].name);
    } else {
      line.shown(shown[place].value);
    }
  }
};

Columns columnsOf(const Value& columns) {
  Columns out;
  for (const Value& column : columns.items()) {
    Column shown;
    shown.value = column;
    shown.held = !column.isString() || column.raw().size() <= kHeldName;
    if (shown.held) {
      appendValidUtf8(shown.key, displayForm(column));
      shown.name = str(column);
    }
    out.shown.push_back(std::move(shown));
    out.byKey.push_back(out.byKey.size());
  }
  std::ranges::stable_sort(out.byKey, [&out](std::size_t a, std::size_t b) { return out.before(a, b); });
  return out;
}

struct Cell {
  std::size_t column;
  Value value;  // its str() is not empty
};

// The record's cells that are not empty, in column order. Its fields are put
// in key order once (the later of repeated keys counting) and each finds its
// columns by a search, so a record costs about its own size and the cells it
// fills, however many columns there are.
std::vector<Cell> cellsOf(const Value& record, const Columns& columns) {
  std::vector<Cell> cells;
  Value fields = record["fields"];
  if (!fields.isObject()) return cells;
  KeyOrder keys = fields.document()->sortedKeys(fields.offset());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::string_view key = keys.text(i);
    auto first = std::lower_bound(columns.byKey.begin(), columns.byKey.end(), key,
                                  [&columns](std::size_t place, std::string_view k) { return columns.compare(place, k) < 0; });
    auto last = std::upper_bound(first, columns.byKey.end(), key,
                                 [&columns](std::string_view k, std::size_t place) { return columns.compare(place, k) > 0; });
    if (first == last) continue;
    Value value = memberAt(fields, keys[i]).value;
    if (shownSize(value) == 0) continue;
    for (auto place = first; place != last; ++place) cells.push_back({*place, value});
  }
  std::ranges::sort(cells, std::less<>(), &Cell::column);
  return cells;
}

// Hands `each` the pieces of shown() of a value ("<nil>" when absent).
void eachPieceOrNil(const Value& value, const std::function<void(std::string_view)>& each) {
  if (value.isAbsent()) {
    each("<nil>");
  } else {
    eachShownPiece(value, each);
  }
}

// csvCell of shown() of a value, written as it is read: a first reading finds
// whether it starts a formula and needs quotes.
void writeCsvCell(Line& row, const Value& value) {
  bool first = true;
  bool formula = false;
  bool quoted = false;
  eachPieceOrNil(value, [&](std::string_view piece) {
    if (piece.empty()) return;
    if (std::exchange(first, false)) formula = std::string_view("=+-@").find(piece.front()) != std::string_view::npos;
    quoted = quoted || piece.find_first_of(",\"\n") != std::string_view::npos;
  });
  if (quoted) row.text("\"");
  if (formula) row.text("'");
  eachPieceOrNil(value, [&](std::string_view piece) {
    for (std::size_t quote; quoted && (quote = piece.find('"')) != std::string_view::npos;) {
      row.text(piece.substr(0, quote + 1)).text("\"");
      piece.remove_prefix(quote + 1);
    }
    row.text(piece);
  });
  if (quoted) row.text("\"");
}

void showTable(Output& io, const Columns& columns, const Value& records) {
  BufferedWriter table(io.out());
  Line header(io, table);
  header.text("line,");
  for (std::size_t i = 0; i < columns.shown.size(); ++i) {
    if (i > 0) header.text(",");
    if (columns.shown[i].held) {
      header.text(csvCell(columns.shown[i].name));
    } else {
      writeCsvCell(header, columns.shown[i].value);
    }
  }
  header.end();
  for (const Value& record : records.items()) {
    // The line number is a cell like any other: text from the network must
    // not break the table or start a formula.
    Line row(io, table);
    writeCsvCell(row, record["line"]);
    row.text(",");
    std::vector<Cell> cells = cellsOf(record, columns);
    auto cell = cells.begin();
    for (std::size_t i = 0; i < columns.shown.size(); ++i) {
      if (i > 0) row.text(",");
      if (cell != cells.end() && cell->column == i) writeCsvCell(row, (cell++)->value);
    }
    row.end();
  }
  table.flush();
}

void showRecords(Output& io, const Value& answer, const Columns& columns, const Value& records) {
  Line(io).shown(answer["format"]).text(", ").shownOrNil(answer["lines"]).text(" lines").end();
  for (const Value& record : records.items()) {
    Line line(io);
    line.shownOrNil(record["line"]).text("  ");
    bool first = true;
    for (const Cell& cell : cellsOf(record, columns)) {
      if (!std::exchange(first, false)) line.text("  ");
      line.style("2");
      columns.writeName(line, cell.column);
      line.text("=").plain().shown(cell.value);
    }
    line.end();
  }
}

}  // namespace

Expected<DecodedAnswer> parseLog(Api& api, Output& io, const std::string& path) {
  // Reading a large input takes a while too, so the indicator starts first.
  Progress progress(io, "Reading the log");
  InputText input = readText(path);
  if (!input.notice.empty()) io.err().write(input.notice);
  Expected<DecodedAnswer> answer =
      api.post("/logs/parse", Value::object({{"log", Value::string(input.text)}}));
  progress.stop();
  return answer;
}

void showParse(Output& io, const DecodedAnswer& answer, bool csv) {
  Columns columns = columnsOf(answer["columns"]);
  Value records = answer["records"];
  if (csv) {
    showTable(io, columns, records);
  } else {
    showRecords(io, answer, columns, records);
  }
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
