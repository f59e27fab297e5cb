#include "platform/web/handed_parse.h"

#include <dlfcn.h>

#include <cstring>

namespace web {
namespace {

// The tree being handed over on this thread: the only way through litehtml,
// which calls the parser with the text alone.
thread_local HandedParse* t_handed = nullptr;

}  // namespace

HandedParse::HandedParse(const PageParse& parse, const char* text) : parse_(parse), text_(text), outer_(t_handed) {
  t_handed = this;
}

HandedParse::~HandedParse() { t_handed = outer_; }

GumboOutput* HandedParse::Take(const char* text) {
  if (taken_ || text != text_ || !parse_.Output()) return nullptr;
  taken_ = true;
  return parse_.Output();
}

}  // namespace web

// The parser's entry points that litehtml calls. Outside a HandedParse
// they are the parser's own: gumbo_parse is the default options' parse,
// and the parser's gumbo_destroy_output is found behind this one.
extern "C" GumboOutput* gumbo_parse(const char* text) {
  if (web::t_handed) {
    if (GumboOutput* output = web::t_handed->Take(text)) return output;
  }
  return gumbo_parse_with_options(&kGumboDefaultOptions, text, std::strlen(text));
}

extern "C" void gumbo_destroy_output(const GumboOptions* options, GumboOutput* output) {
  if (web::t_handed && web::t_handed->Holds(output)) return;  // its owner frees it whole
  using Destroy = void (*)(const GumboOptions*, GumboOutput*);
  static const auto parsers = reinterpret_cast<Destroy>(dlsym(RTLD_NEXT, "gumbo_destroy_output"));
  if (parsers) parsers(options, output);
}
