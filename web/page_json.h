// The JSON of the page's requests and answers: a reader of one request and a
// writer of one answer, no more than the binding needs.
//
// Written here rather than taken from nlohmann/json (which the build-time
// table and the native tests still use): the page pays for every function
// of the core it runs the first time, in every new browser process, and
// nlohmann's parser, its document type and its serializer were a third of
// the page's first request, about 3 ms of a start the player waits for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orrinwick::web {

// One value of a request, as read.
class JsonValue {
 public:
  enum class Kind { Null, Bool, Integer, Number, String, Array, Object };

  Kind kind() const { return kind_; }
  bool IsObject() const { return kind_ == Kind::Object; }
  // An object's members, in the order read.
  const std::vector<std::pair<std::string, JsonValue>>& Members() const { return members_; }
  // An array's items, in order.
  const std::vector<JsonValue>& Items() const { return items_; }
  // The member of an object of that name (the last, if it is named twice),
  // or nullptr.
  const JsonValue* Find(std::string_view name) const;
  // A member of the given kind's value, or nullopt for none of that kind.
  std::optional<std::string> Text(std::string_view name) const;
  std::optional<std::int64_t> Integer(std::string_view name) const;
  std::optional<bool> Flag(std::string_view name) const;
  // This value, when it is a whole number.
  std::optional<std::int64_t> AsInteger() const;
  // The value's own text, for a string (an array's item).
  std::optional<std::string> AsText() const;

  // The text of one JSON value (RFC 8259, strict UTF-8, nested at most 64
  // deep), or nullopt when it is no such text.
  static std::optional<JsonValue> Parse(std::string_view text);

 private:
  friend class JsonReader;
  Kind kind_ = Kind::Null;
  bool flag_ = false;
  std::int64_t integer_ = 0;  // Integer: a number without fraction or exponent
  std::string text_;
  std::vector<std::pair<std::string, JsonValue>> members_;
  std::vector<JsonValue> items_;
};

// Writes one answer as compact JSON. Text that is no UTF-8 (a file's bytes
// may be any) is written with U+FFFD in place of each byte that starts no
// character, never refused.
class JsonWriter {
 public:
  JsonWriter& Open() { return Put('{'); }
  JsonWriter& Close() { return End('}'); }
  JsonWriter& OpenList() { return Put('['); }
  JsonWriter& CloseList() { return End(']'); }
  // The name of the next member of an object.
  JsonWriter& Key(std::string_view name);
  JsonWriter& Text(std::string_view text);
  JsonWriter& Integer(std::int64_t n);
  JsonWriter& Flag(bool b);
  JsonWriter& Null();
  // A member at once.
  template <typename T>
  JsonWriter& Member(std::string_view name, const T& value) {
    Key(name);
    return Value(value);
  }

  std::string Take() { return std::move(out_); }

 private:
  JsonWriter& Value(std::string_view v) { return Text(v); }
  JsonWriter& Value(const std::string& v) { return Text(v); }
  JsonWriter& Value(const char* v) { return Text(v); }
  JsonWriter& Value(bool v) { return Flag(v); }
  JsonWriter& Value(int v) { return Integer(v); }
  JsonWriter& Value(std::int16_t v) { return Integer(v); }
  JsonWriter& Value(std::int64_t v) { return Integer(v); }
  JsonWriter& Value(std::size_t v) { return Integer(static_cast<std::int64_t>(v)); }
  JsonWriter& Put(char open);
  JsonWriter& End(char close);
  void Separate();

  std::string out_;
  bool first_ = true;   // nothing written yet in the open object or list
  bool keyed_ = false;  // a member's name written, its value not yet
};

}  // namespace orrinwick::web
