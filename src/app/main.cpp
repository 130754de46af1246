// Interim entry point while the terminal host is being built: the options
// that must work before start-up.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("tarnset %s\n", TARNSET_VERSION);
      return 0;
    }
    if (!std::strcmp(argv[i], "--help")) {
      std::printf("usage: tarnset [SOUND OFF] [COLOR OFF] [TITLE OFF|TITLE ON] [PICK=n]\n");
      return 0;
    }
  }
  std::fprintf(stderr, "tarnset: the terminal host is not part of this build yet\n");
  return 1;
}
