// SQLite's connections and statements as values, with SQLite's messages as errors. A connection and
// its statements belong to one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ruze-base/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ruze::content::sqlite {

// Must not outlive its connection.
class Statement {
 public:
  // Starts the statement anew with these values for ?1, ?2 and so on. Texts are not copied: they
  // must live until the last row has been read.
  template <class... Values>
  Result<> bind(const Values&... values) {
    reset();
    Result<> bound;
    int position = 0;
    (void)((bound = bind_one(++position, values)) && ...);
    return bound;
  }

  // Moves to the next row; false after the last.
  Result<bool> step();

  // Runs a statement that gives no rows.
  template <class... Values>
  Result<> run(const Values&... values) {
    TRY(bind(values...));
    TRY(step());
    return {};
  }

  // The columns of the current row. A value of another type is an error.
  Result<int64_t> integer(int column) const;
  Result<double> real(int column) const;            // an integer is converted
  Result<std::string_view> text(int column) const;  // valid until the next step

  void reset();

 private:
  friend class Connection;
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const;
  };

  Result<> bind_one(int position, int64_t value);
  Result<> bind_one(int position, std::string_view value);
  Result<> check(int code) const;

  std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

class Connection;

// A read transaction: every statement prepared and run while it lasts sees one state of the
// database. Without it a search of the FTS5 table reads the schema and then the table's own records
// at another moment, and fails when the index was cleared in between. Must not outlive its
// connection, and its statements must end before it.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(Connection& connection) : connection_(&connection) {}
  ReadSnapshot(ReadSnapshot&& other) noexcept : connection_(std::exchange(other.connection_, {})) {}
  ReadSnapshot& operator=(ReadSnapshot&&) = delete;
  ~ReadSnapshot();

 private:
  Connection* connection_;
};

class Connection {
 public:
  enum class Access { ReadOnly, ReadWriteCreate };

  static Result<Connection> open(std::string_view path, Access access);

  // How long a statement waits for another connection's lock before it fails.
  void set_busy_timeout(std::chrono::milliseconds timeout);

  Result<Statement> prepare(std::string_view sql);
  // A statement without parameters, standing on its first row. Having none is an error.
  Result<Statement> query_row(std::string_view sql);
  // Runs one statement after the other, up to the first that fails.
  Result<> execute(const std::string& sql);

  // Ends the open transaction, if there is one, and keeps nothing of it.
  void roll_back();

  Result<ReadSnapshot> read_snapshot();

 private:
  struct Close {
    void operator()(sqlite3* connection) const;
  };

  std::unique_ptr<sqlite3, Close> connection_;
};

// SQLite's integers are signed: larger values become the largest there is.
constexpr int64_t saturated(uint64_t value) {
  return value > INT64_MAX ? INT64_MAX : static_cast<int64_t>(value);
}

}  // namespace ruze::content::sqlite
