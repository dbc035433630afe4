/*
 * Turns the command line into the fields of Options and refuses combinations that contradict each
 * other. One pass over argv matches the arguments against the known names; numbers go through two
 * strict readers, text goes into its field, and the first problem ends the pass with a message.
 * The conflict tests and the default frame time wait until the pass is over, so they do not depend
 * on the order of the options.
 */
#include "engine/runtime/Options.h"

#include <cerrno>
#include <cstdlib>

namespace engine {

namespace {
// Accepts s only if it ends where the decimal number ends and the number lies from lo to hi;
// otherwise out keeps its value. For "12x" strtol leaves end on the x, so the text is refused.
bool ToInt(const std::string& s, long lo, long hi, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old error would look like a new one.
  // Where long has 32 bits, an overflowing number comes back as 2147483647, which --rng-seed
  // allows, and only errno tells the two apart.
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno || *end || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}
// Works like ToInt. The range test is a negated "inside" so that NaN, which strtof reads from
// "nan" and which fails both comparisons, is refused.
bool ToFloat(const std::string& s, float lo, float hi, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(s.c_str(), &end);
  if (errno || *end || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}
}  // namespace

Options& Options::current() {
  static Options o;
  return o;
}

// The ranges and defaults here are plain text: a change to a limit in Parse or to a default in
// Options has to be repeated by hand. --autoplay-planner is not listed because people do not start
// that process themselves.
std::string Options::Usage() {
  return "usage: quarterturn [options]\n"
         "  --headless               no window (SDL offscreen, or no drawing with --no-render)\n"
         "  --no-render              do not draw at all (null backend)\n"
         "  --frames N               run N frames, then exit 0\n"
         "  --fixed-dt S             fixed frame time in seconds (default 1/60 when headless)\n"
         "  --data-dir DIR           where prefs, the save file and the back-end store live\n"
         "  --scene NAME             start scene (default title_menu)\n"
         "  --level N | --free       start level N (1..100) or free mode directly\n"
         "  --replay FILE            scripted input per frame\n"
         "  --screenshot F:PATH      write a PNG of frame F (repeatable)\n"
         "  --dump-chain             print the laid-out chamber chain as JSON lines and exit\n"
         "  --chambers K             with --dump-chain: stream until K chambers were spawned;\n"
         "                           with --autoplay: play until K chambers were entered\n"
         "  --seed STATE             generator state JSON for free mode\n"
         "  --rng-seed N             seed of the shared random generator\n"
         "  --log FILE               write the log here (default: quarterturn.log in the data\n"
         "                           folder); it keeps every line\n"
         "  --verbose                show every log line on the terminal, not only warnings\n"
         "  --report FILE            at exit, write a JSON summary of the run\n"
         "  --backend URL            leaderboard server (http://host:port), or \"embedded\"\n"
         "  --backend-ca FILE        certificates to trust for an https:// back-end\n"
         "  --backend-lockstep       back-end answers on the next frame, waiting for them\n"
         "                           (reproducible replays)\n"
         "  --autoplay               the bot plays (with --level N, --free or --scene)\n"
         "  --autoplay-jobs N        simulations the bot runs at once (default: the cores, up\n"
         "                           to 6)\n"
         "  --autoplay-minutes M     the bot gives up after M minutes of searching (default 30)\n"
         "  --record FILE            at exit, write the run's input as a replay (the run keeps\n"
         "                           a fixed frame time, so the replay plays the same)\n"
         "  --fullscreen             start in fullscreen (F11 toggles)\n"
         "  --window WxH             window size (default 1280x720)\n"
         "  --help, --version\n";
}

bool Options::Parse(int argc, char** argv, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument whatever it looks like, so "--rng-seed -5" works, and moves i past
    // it so that the loop does not read it as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = "option " + a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    // Parsing goes on after the flag is set, so a bad option later in the line still makes Parse
    // fail.
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--version") {
      version = true;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--no-render") {
      noRender = true;
    } else if (a == "--free") {
      freeMode = true;
    } else if (a == "--dump-chain") {
      dumpChain = true;
    } else if (a == "--verbose") {
      verbose = true;
    } else if (a == "--fullscreen") {
      fullscreen = true;
    } else if (a == "--autoplay") {
      autoplay = true;
    } else if (a == "--autoplay-planner") {
      if (!value(autoplayPlanner)) return false;
      if (autoplayPlanner != "whole" && autoplayPlanner != "stream") {
        error = "bad value for --autoplay-planner: " + autoplayPlanner + " (whole or stream)";
        return false;
      }
    } else if (a == "--autoplay-jobs") {
      if (!value(v)) return false;
      // The lower limit of 1 keeps 0 free to mean that no number was given.
      if (!ToInt(v, 1, 64, autoplayJobs)) {
        error = "bad value for --autoplay-jobs: " + v + " (1 to 64)";
        return false;
      }
    } else if (a == "--autoplay-minutes") {
      if (!value(v)) return false;
      if (!ToInt(v, 1, 10080, autoplayMinutes)) {
        error = "bad value for --autoplay-minutes: " + v + " (1 to 10080)";
        return false;
      }
    } else if (a == "--record") {
      if (!value(recordFile)) return false;
      // An empty recordFile stands for "not recording" in the frame time test at the end.
      if (recordFile.empty()) {
        error = "bad value for --record: an empty file name";
        return false;
      }
    } else if (a == "--frames") {
      if (!value(v)) return false;
      if (!ToInt(v, 0, 100000000, frames)) {
        error = "bad value for --frames: " + v;
        return false;
      }
    } else if (a == "--fixed-dt") {
      if (!value(v)) return false;
      // The lower limit keeps out 0, which marks a frame time that was not given. So "--headless
      // --fixed-dt 0.02" keeps 0.02, while "--headless" alone ends up with 1/60.
      if (!ToFloat(v, 1e-4f, 1.0f, fixedDtSec)) {
        error = "bad value for --fixed-dt: " + v + " (seconds, 0.0001 to 1)";
        return false;
      }
    } else if (a == "--level") {
      if (!value(v)) return false;
      if (!ToInt(v, 1, 100, level)) {
        error = "bad value for --level: " + v + " (1 to 100)";
        return false;
      }
    } else if (a == "--chambers") {
      if (!value(v)) return false;
      if (!ToInt(v, 1, 10000000, chambers)) {
        error = "bad value for --chambers: " + v;
        return false;
      }
    } else if (a == "--rng-seed") {
      if (!value(v)) return false;
      int s = 0;
      if (!ToInt(v, -2147483647L - 1, 2147483647L, s)) {
        error = "bad value for --rng-seed: " + v;
        return false;
      }
      rngSeed = s;
      // Tells a given seed of 0 from the field's default, which is also 0.
      rngSeedSet = true;
    } else if (a == "--window") {
      if (!value(v)) return false;
      // "800x600" splits into 800 and 600. A second x stays in the height, so "800x600x2" is
      // refused, as is "800x", whose height is empty.
      size_t x = v.find('x');
      if (x == std::string::npos || !ToInt(v.substr(0, x), 160, 16384, width) ||
          !ToInt(v.substr(x + 1), 120, 16384, height)) {
        error = "bad value for --window: " + v + " (WIDTHxHEIGHT)";
        return false;
      }
    } else if (a == "--screenshot") {
      if (!value(v)) return false;
      // The first colon ends the frame number, so the path may hold more of them: "30:C:/a.png"
      // gives frame 30 and "C:/a.png".
      size_t c = v.find(':');
      int f = 0;
      if (c == std::string::npos || !ToInt(v.substr(0, c), 0, 100000000, f) || c + 1 >= v.size()) {
        error = "bad value for --screenshot: " + v + " (FRAME:PATH)";
        return false;
      }
      screenshots.emplace_back(f, v.substr(c + 1));
    } else if (a == "--data-dir") {
      if (!value(dataDir)) return false;
      // An empty folder name would quietly fall back to the player's own data folder.
      if (dataDir.empty()) {
        error = "bad value for --data-dir: an empty folder name";
        return false;
      }
    } else if (a == "--scene") {
      if (!value(scene)) return false;
    } else if (a == "--replay") {
      if (!value(replayFile)) return false;
    } else if (a == "--seed") {
      if (!value(seedJson)) return false;
    } else if (a == "--backend") {
      if (!value(backendUrl)) return false;
      // rfind with position 0 can only match at the start, which makes it a prefix test. An empty
      // value fails too, so an empty backendUrl still means that none was given.
      if (backendUrl != "embedded" && backendUrl.rfind("http://", 0) != 0 &&
          backendUrl.rfind("https://", 0) != 0) {
        error = "bad value for --backend: " + backendUrl + " (http://host:port or embedded)";
        return false;
      }
    } else if (a == "--backend-lockstep") {
      backendLockstep = true;
    } else if (a == "--backend-ca") {
      if (!value(backendCaFile)) return false;
    } else if (a == "--log") {
      if (!value(logFile)) return false;
    } else if (a == "--report") {
      if (!value(reportFile)) return false;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  // --level starts at 1, so a level other than 0 shows that the option was used.
  if (level != 0 && freeMode) {
    error = "--level and --free cannot be used together";
    return false;
  }
  if ((autoplay || !autoplayPlanner.empty()) && !replayFile.empty()) {
    error = "--autoplay and --replay cannot be used together";
    return false;
  }
  if (autoplay && dumpChain) {
    error = "--autoplay and --dump-chain cannot be used together";
    return false;
  }
  // A run that is recorded or played by the bot must replay frame for frame: it keeps the
  // frame time a headless run has, whatever the display does.
  if ((headless || autoplay || !autoplayPlanner.empty() || !recordFile.empty()) &&
      fixedDtSec == 0.0f)
    fixedDtSec = 1.0f / 60.0f;
  return true;
}

}  // namespace engine
