/*
 * Wraps SQLite's C calls so that a failure comes back as a Result carrying SQLite's own message. A
 * Connection opens the database and prepares statements, and a Statement is then bound, stepped
 * and read column by column, in that order. The unique_ptr deleters release the handles.
 * ReadSnapshot keeps a transaction open on its connection and rolls it back when it is destroyed.
 */
#include "ruze-content/index/sqlite.h"

#include <sqlite3.h>

#include "ruze-base/utf.h"
#include "ruze-platform/path.h"

namespace ruze::content::sqlite {
namespace {

// SQLite keeps one message per connection, that of its latest failed call, so it must be fetched
// before another call replaces it.
std::unexpected<Error> last_error(sqlite3* connection) {
  return fail(Error(sqlite3_errmsg(connection)));
}

std::unexpected<Error> wrong_type(int column) {
  return fail("column type mismatch for column {}", column);
}

}  // namespace

void Statement::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

void Statement::reset() { sqlite3_reset(statement_.get()); }

Result<> Statement::check(int code) const {
  if (code != SQLITE_OK) return last_error(sqlite3_db_handle(statement_.get()));
  return {};
}

Result<> Statement::bind_one(int position, int64_t value) {
  return check(sqlite3_bind_int64(statement_.get(), position, value));
}

Result<> Statement::bind_one(int position, std::string_view value) {
  // A null pointer would bind NULL.
  const char* const bytes = value.empty() ? "" : value.data();
  return check(sqlite3_bind_text64(statement_.get(), position, bytes, value.size(), SQLITE_STATIC,
                                   SQLITE_UTF8));
}

Result<bool> Statement::step() {
  const int code = sqlite3_step(statement_.get());
  if (code == SQLITE_ROW) return true;
  // SQLITE_DONE must not reach `check`, which takes every code but SQLITE_OK for a failure. What
  // does reach it is an error, and TRY returns it.
  if (code != SQLITE_DONE) TRY(check(code));
  return false;
}

Result<int64_t> Statement::integer(int column) const {
  // SQLite converts silently when a value of another type is asked for: the text 'no number' would
  // read as 0. So the type is tested first, and NULL is a mismatch too.
  if (sqlite3_column_type(statement_.get(), column) != SQLITE_INTEGER) return wrong_type(column);
  return sqlite3_column_int64(statement_.get(), column);
}

Result<double> Statement::real(int column) const {
  const int type = sqlite3_column_type(statement_.get(), column);
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return wrong_type(column);
  return sqlite3_column_double(statement_.get(), column);
}

Result<std::string_view> Statement::text(int column) const {
  if (sqlite3_column_type(statement_.get(), column) != SQLITE_TEXT) return wrong_type(column);
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
  if (!bytes) return last_error(sqlite3_db_handle(statement_.get()));
  // The length is asked after the text, so that it counts the bytes of the UTF-8 form. It also
  // keeps a text with a NUL character in it whole.
  return std::string_view(bytes, sqlite3_column_bytes(statement_.get(), column));
}

void Connection::Close::operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }

Result<Connection> Connection::open(std::string_view path, Access access) {
  if (!is_valid_utf8(path)) return fail("path is not valid Unicode");
  const std::string native = TRY(platform::native_path(path));
  const int mode = access == Access::ReadOnly ? SQLITE_OPEN_READONLY
                                              : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  sqlite3* handle = nullptr;
  // With SQLITE_OPEN_URI a path that begins with "file:" is read as a URI. SQLITE_OPEN_NOMUTEX
  // leaves out SQLite's own lock on the connection, so callers must see to it that one thread uses
  // it at a time.
  const int code = sqlite3_open_v2(native.c_str(), &handle,
                                   mode | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  Connection connection;
  connection.connection_.reset(handle);  // a failed open leaves one to close as well
  if (code != SQLITE_OK) return last_error(handle);
  return connection;
}

void Connection::set_busy_timeout(std::chrono::milliseconds timeout) {
  sqlite3_busy_timeout(connection_.get(), static_cast<int>(timeout.count()));
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* handle = nullptr;
  const int code = sqlite3_prepare_v2(connection_.get(), sql.data(), static_cast<int>(sql.size()),
                                      &handle, nullptr);
  if (code != SQLITE_OK) return last_error(connection_.get());
  Statement statement;
  statement.statement_.reset(handle);
  return statement;
}

Result<Statement> Connection::query_row(std::string_view sql) {
  Statement statement = TRY(prepare(sql));
  if (!TRY(statement.step())) return fail("query returned no rows");
  return statement;
}

Result<> Connection::execute(const std::string& sql) {
  if (sqlite3_exec(connection_.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return last_error(connection_.get());
  }
  return {};
}

void Connection::roll_back() {
  // Autocommit is off just while a transaction is open. Without the test, a ROLLBACK after SQLite
  // had already ended the transaction by itself would be an error.
  if (!sqlite3_get_autocommit(connection_.get())) (void)execute("ROLLBACK");
}

// Reading the schema's version takes the read lock, which the open transaction then holds.
Result<ReadSnapshot> Connection::read_snapshot() {
  if (const Result<> begun = execute("BEGIN; PRAGMA schema_version"); !begun) {
    roll_back();
    return fail(begun.error());
  }
  return ReadSnapshot(*this);
}

ReadSnapshot::~ReadSnapshot() {
  // A snapshot that was moved from holds null, so the transaction is rolled back once, by the last
  // holder.
  if (connection_) connection_->roll_back();
}

}  // namespace ruze::content::sqlite
