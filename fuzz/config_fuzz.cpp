// "TS.CFG" and "A_TEMP.$$$" readers: any bytes give values in range, and what is written from
// them reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/shell_files.h"

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);

  ConfigFile cfg = ParseConfig(bytes);
  if (cfg.textColour < 0 || cfg.textColour > 127) abort();
  if (cfg.chartColour < 0 || cfg.chartColour > 127) abort();
  ConfigFile cfg2 = ParseConfig(FormatConfig(cfg));
  if (cfg2.textColour != cfg.textColour || cfg2.chartColour != cfg.chartColour ||
      cfg2.pictureMask != cfg.pictureMask)
    abort();

  HandOverFile h = ParseHandOver(bytes);
  if (h.topLine < 0 || h.topLine > 2000 || h.cursorLine < 0 || h.cursorLine > 2000) abort();
  HandOverFile h2 = ParseHandOver(FormatHandOver(h));
  // 0 means "not given"; the editor raises it to line 1, as the reader does with a written 0.
  auto line = [](int v) { return v < 1 ? 1 : v; };
  if (line(h2.topLine) != line(h.topLine) || line(h2.cursorLine) != line(h.cursorLine) ||
      h2.pictureMask != h.pictureMask || h2.carried != h.carried)
    abort();
  return 0;
}
