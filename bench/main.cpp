// Prints the benchmark table, in Markdown. An argument keeps the rows whose work contains it.
// The exit status tells whether every row could be measured; a missed target only shows in its row.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "bench/row.h"

namespace bench {
namespace {

constexpr std::array kAreas = {
    codecRows,
    cryptoRows,
    imagingRows,
};

constexpr size_t kColumns = 7;
using Cells = std::array<std::string, kColumns>;

class Table {
 public:
  explicit Table(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      widths_[0] = std::max(widths_[0], row.work.size());
      widths_[1] = std::max(widths_[1], row.reference.size());
    }
  }

  void printHead() const {
    print({"Work", "Reference", "Ours", "Theirs", "Ratio", "Target", "Met"});
    Cells rules;
    for (size_t i = 0; i < kColumns; ++i) rules[i].assign(widths_[i], '-');
    print(rules);
  }

  void print(const Cells& cells) const {
    for (size_t i = 0; i < kColumns; ++i) {
      std::cout << "| " << std::left << std::setw(int(widths_[i])) << cells[i] << ' ';
    }
    std::cout << '|' << std::endl;
  }

 private:
  std::array<size_t, kColumns> widths_ = {4, 9, 11, 11, 10, 7, 6};
};

std::string fixed(double value) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << value;
  return text.str();
}

Cells cellsOf(const Row& row, const Result& result) {
  const std::string ours = fixed(result.ours) + ' ' + result.unit;
  if (row.target.kind == Target::Kind::None) return {row.work, row.reference, ours};

  const bool isSpeed = row.target.kind == Target::Kind::SpeedAtLeast;
  const double ratio = isSpeed ? result.reference / result.ours : result.ours / result.reference;
  const bool isMet = isSpeed ? ratio >= row.target.ratio : ratio <= row.target.ratio;
  return {row.work,
          row.reference,
          ours,
          fixed(result.reference) + ' ' + result.unit,
          (isSpeed ? "speed " : "cost ") + fixed(ratio),
          (isSpeed ? ">= " : "<= ") + fixed(row.target.ratio),
          isMet ? "yes" : "NO"};
}

int measureAndPrint(const Row& row, const Table& table) {
  try {
    table.print(cellsOf(row, row.measure()));
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::cerr << row.work << ": " << error.what() << '\n';
    return EXIT_FAILURE;
  }
}

bool runInOwnProcess(const Row& row, const Table& table) {
  const pid_t child = fork();
  if (child == 0) std::exit(measureAndPrint(row, table));
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && status == 0) return true;
  table.print({row.work, row.reference, "", "", "", "", "FAILED"});
  return false;
}

std::vector<Row> rowsMatching(const char* filter) {
  std::vector<Row> rows;
  for (const auto area : kAreas) {
    for (Row& row : area()) {
      if (strcasestr(row.work.c_str(), filter)) rows.push_back(std::move(row));
    }
  }
  return rows;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  const char* filter = argc > 1 ? argv[1] : "";
  const auto rows = bench::rowsMatching(filter);
  if (rows.empty()) {
    std::cerr << "No row's work contains \"" << filter << "\".\n";
    return EXIT_FAILURE;
  }
  const bench::Table table(rows);
  table.printHead();
  bool allMeasured = true;
  for (const bench::Row& row : rows) allMeasured &= bench::runInOwnProcess(row, table);
  return allMeasured ? EXIT_SUCCESS : EXIT_FAILURE;
}
