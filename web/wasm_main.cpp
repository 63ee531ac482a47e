// The page's one entry point into the core: a request in, an answer out, both
// JSON texts (web/page_core.h).
#include <emscripten/emscripten.h>

#include <string>

#include "web/page_core.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* orrinwick_call(const char* request) {
  // The answer lives until the next call; the script copies it at once.
  static std::string answer;
  answer = orrinwick::web::Handle(request);
  return answer.c_str();
}
