// The link reader on an arbitrary address or fragment.
//
// Each code of a link is read as ReadBuildCode reads that code alone; every
// refusal gives a reason; a name or note read is UTF-8 without control
// characters. What is read, written again (BuildLink or SetLink), is ASCII
// an address's fragment holds as it is, and reads back to the very same
// builds with nothing refused (but a set of none).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "charfile/build_link.h"
#include "fuzz_common.h"
#include "profile/utf8.h"

namespace {

using namespace orrinwick;

bool FragmentSafe(const std::string& link) {
  for (char c : link) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letter && std::string_view("-._~%;=,*").find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool ShowableText(const std::string& text) {
  if (!IsValidUtf8(text)) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const LinkRead read = ReadLink(text);
  for (const LinkRefusal& r : read.refused) FUZZ_CHECK(!r.reason.empty());
  FUZZ_CHECK(read.set || read.builds.size() == 1);
  std::vector<LinkedBuild> builds;
  for (const LinkBuildRead& b : read.builds) {
    const CodeRead alone = ReadBuildCode(b.build.code);
    FUZZ_CHECK(b.read.texts == alone.texts && b.read.error == alone.error);
    FUZZ_CHECK(b.read.texts.has_value() == b.read.error.empty());
    for (const LinkRefusal& r : b.refused) FUZZ_CHECK(!r.reason.empty());
    FUZZ_CHECK(ShowableText(b.build.name) && ShowableText(b.build.note));
    if (b.build.plan) {
      const OrderRead again = ReadSpendingOrder(OrderText(b.build.plan->order));
      FUZZ_CHECK(again.order && *again.order == b.build.plan->order);
    }
    builds.push_back(b.build);
  }
  const std::string written = read.set ? SetLink(builds) : BuildLink(builds.at(0));
  FUZZ_CHECK(FragmentSafe(written));
  const LinkRead back = ReadLink(written);
  // A set of no builds is the one that is refused as such.
  FUZZ_CHECK(back.set == read.set && back.refused.size() == (builds.empty() ? 1U : 0U));
  FUZZ_CHECK(back.builds.size() == builds.size());
  for (size_t i = 0; i < builds.size(); ++i) {
    FUZZ_CHECK(back.builds[i].build == builds[i]);
    FUZZ_CHECK(back.builds[i].refused.empty());
  }
  return 0;
}
