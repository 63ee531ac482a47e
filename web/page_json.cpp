#include "web/page_json.h"

#include <charconv>

#include "profile/utf8.h"

namespace orrinwick::web {

const JsonValue* JsonValue::Find(std::string_view name) const {
  const JsonValue* found = nullptr;
  if (kind_ != Kind::Object) return found;
  for (const auto& [key, value] : members_)
    if (key == name) found = &value;
  return found;
}

std::optional<std::string> JsonValue::AsText() const {
  if (kind_ != Kind::String) return std::nullopt;
  return text_;
}

std::optional<std::string> JsonValue::Text(std::string_view name) const {
  const JsonValue* v = Find(name);
  if (v == nullptr || v->kind_ != Kind::String) return std::nullopt;
  return v->text_;
}

std::optional<std::int64_t> JsonValue::Integer(std::string_view name) const {
  const JsonValue* v = Find(name);
  if (v == nullptr || v->kind_ != Kind::Integer) return std::nullopt;
  return v->integer_;
}

std::optional<std::int64_t> JsonValue::AsInteger() const {
  if (kind_ != Kind::Integer) return std::nullopt;
  return integer_;
}

std::optional<bool> JsonValue::Flag(std::string_view name) const {
  const JsonValue* v = Find(name);
  if (v == nullptr || v->kind_ != Kind::Bool) return std::nullopt;
  return v->flag_;
}

// A recursive descent over the text; any fault ends the read with nothing.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}

  std::optional<JsonValue> Document() {
    JsonValue v;
    if (!Value(v, 0)) return std::nullopt;
    Blanks();
    if (i_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  static constexpr int kDeepest = 64;

  void Blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }
  bool Take(char c) {
    Blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }

  bool Value(JsonValue& v, int depth) {
    Blanks();
    if (i_ >= s_.size() || depth > kDeepest) return false;
    switch (s_[i_]) {
      case '{':
        return Object(v, depth);
      case '[':
        return Array(v, depth);
      case '"':
        v.kind_ = JsonValue::Kind::String;
        return String(v.text_);
      case 't':
        v.kind_ = JsonValue::Kind::Bool;
        v.flag_ = true;
        return Word("true");
      case 'f':
        v.kind_ = JsonValue::Kind::Bool;
        return Word("false");
      case 'n':
        return Word("null");
      default:
        return Number(v);
    }
  }

  bool Object(JsonValue& v, int depth) {
    ++i_;
    v.kind_ = JsonValue::Kind::Object;
    if (Take('}')) return true;
    do {
      Blanks();
      std::string name;
      if (i_ >= s_.size() || s_[i_] != '"' || !String(name) || !Take(':')) return false;
      JsonValue member;
      if (!Value(member, depth + 1)) return false;
      v.members_.emplace_back(std::move(name), std::move(member));
    } while (Take(','));
    return Take('}');
  }

  bool Array(JsonValue& v, int depth) {
    ++i_;
    v.kind_ = JsonValue::Kind::Array;
    if (Take(']')) return true;
    do {
      JsonValue item;
      if (!Value(item, depth + 1)) return false;
      v.items_.push_back(std::move(item));
    } while (Take(','));
    return Take(']');
  }

  bool Hex4(char32_t& out) {
    if (i_ + 4 > s_.size()) return false;
    out = 0;
    for (const size_t end = i_ + 4; i_ < end; ++i_) {
      const char c = s_[i_];
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
      if (d < 0) return false;
      out = out * 16 + static_cast<char32_t>(d);
    }
    return true;
  }

  bool String(std::string& out) {
    ++i_;
    for (;;) {
      if (i_ >= s_.size()) return false;
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') {
        const Utf8Char ch = Utf8CharAt(s_, i_);
        if (ch.length == 0) return false;
        out.append(s_.substr(i_, ch.length));
        i_ += ch.length;
        continue;
      }
      if (++i_ >= s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          char32_t cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate needs its low one.
            char32_t low = 0;
            if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          return false;
      }
    }
  }

  // A number by JSON's grammar; one without fraction or exponent that fits
  // 64 bits is an integer, any other only a number.
  bool Number(JsonValue& v) {
    const size_t start = i_;
    const auto digits = [&] {
      const size_t from = i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      return i_ > from;
    };
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    if (i_ < s_.size() && s_[i_] == '0') {
      ++i_;
    } else if (!digits()) {
      return false;
    }
    bool integral = true;
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      if (!digits()) return false;
      integral = false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!digits()) return false;
      integral = false;
    }
    v.kind_ = JsonValue::Kind::Number;
    if (integral) {
      std::int64_t n = 0;
      const auto [end, ec] = std::from_chars(s_.data() + start, s_.data() + i_, n);
      if (ec == std::errc() && end == s_.data() + i_) {
        v.kind_ = JsonValue::Kind::Integer;
        v.integer_ = n;
      }
    }
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
};

std::optional<JsonValue> JsonValue::Parse(std::string_view text) {
  return JsonReader(text).Document();
}

void JsonWriter::Separate() {
  if (keyed_) {
    keyed_ = false;
  } else if (!first_) {
    out_ += ',';
  }
  first_ = false;
}

JsonWriter& JsonWriter::Put(char open) {
  Separate();
  out_ += open;
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::End(char close) {
  out_ += close;
  first_ = false;
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  Text(name);
  out_ += ':';
  keyed_ = true;
  return *this;
}

JsonWriter& JsonWriter::Text(std::string_view text) {
  Separate();
  AppendJsonString(out_, text);
  return *this;
}

JsonWriter& JsonWriter::Integer(std::int64_t n) {
  Separate();
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  out_.append(digits, end);
  return *this;
}

JsonWriter& JsonWriter::Flag(bool b) {
  Separate();
  out_ += b ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate();
  out_ += "null";
  return *this;
}

}  // namespace orrinwick::web
