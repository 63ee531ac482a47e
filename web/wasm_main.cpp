// The page's entry points into the core: a request in, an answer out, both
// JSON texts (web/page_core.h), with the bytes of the file a request names
// beside it; and the bytes of the last save.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "web/page_core.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* orrinwick_call(const char* request, const char* file,
                                                std::size_t file_size) {
  // The answer lives until the next call; the script copies it at once.
  static std::string answer;
  answer = orrinwick::web::Handle(
      request, std::string_view(file == nullptr ? "" : file, file == nullptr ? 0 : file_size));
  return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* orrinwick_saved_data() {
  return orrinwick::web::SavedFile().data();
}

EMSCRIPTEN_KEEPALIVE std::size_t orrinwick_saved_size() {
  return orrinwick::web::SavedFile().size();
}

}  // extern "C"
