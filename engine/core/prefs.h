#pragma once
// The persistent settings store: integers and floats by key, each read with a default.
//
// The store parses and writes strings; file I/O is a thin layer on top. Writes stay in
// memory until flush(), which writes the whole store back atomically (temporary file in the
// same folder, flushed, then renamed over the old one) when anything changed since the last
// flush. The engine flushes on screen change and at exit too. A damaged file never stops the
// game: it is renamed aside (FILE.damaged), one log line says so, and the defaults apply.
//
// File format (JSON): {"volume":{"float":0.8},"kaspulkees":{"int":1}}

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Prefs {
public:
    using Value = std::variant<std::int32_t, float>;

    Prefs() = default;  // in memory, no file
    // A store backed by `path`; a missing file is an empty store. A file that cannot be read or
    // parsed is renamed to PATH.damaged (replacing an older one) and `log` gets one line. A
    // PATH.tmp left by a write that was cut short (the program killed) is removed.
    static Prefs open_file(const std::string& path, const std::function<void(std::string_view)>& log);
    // Parses the file format; damaged text yields an empty store and, when given, `error`
    // (set to "" on success). Damaged: not JSON, not an object, or an entry that is not
    // exactly {"int":N} with N in int32 range or {"float":X} with X in float range.
    static Prefs parse(std::string_view text, std::string* error = nullptr);
    std::string serialize() const;  // keys sorted; floats read back exactly

    // Ints and floats are distinct: reading a key stored with the other type gives `fallback`.
    std::int32_t get_int(std::string_view key, std::int32_t fallback) const;
    float get_float(std::string_view key, float fallback) const;
    void set_int(std::string_view key, std::int32_t value);
    void set_float(std::string_view key, float value);  // `value` must be finite
    bool has(std::string_view key) const;
    std::optional<Value> find(std::string_view key) const;
    void clear();

    // Writes back if backed by a file and changed since the last flush (writing a value a key
    // already holds changes nothing); true when the store on disk now matches memory. A
    // missing folder is created. When writing fails (a full disk, a read-only folder) `log`
    // receives one line, the file keeps the store as last flushed, the changes stay in memory
    // and the next flush tries again.
    bool flush();

    const std::string& path() const { return path_; }
    const std::map<std::string, Value, std::less<>>& values() const { return values_; }

    // Called on every write with key and new value (the trace listens here).
    std::function<void(std::string_view key, const Value& value)> on_write;
    // Called after a successful flush of a file-backed store.
    std::function<void()> on_flush;
    std::function<void(std::string_view)> log;

private:
    void write(std::string_view key, Value value);

    std::map<std::string, Value, std::less<>> values_;
    std::string path_;
    bool dirty_ = false;
};

}  // namespace engine
