// Leaks inside system libraries that the text tests reach through their generated variable font:
// fontconfig's scan of an application font and cairo 1.16's variation set-up of a FreeType face
// each lose a few bytes per font. They are not the engine's to free; the sanitizer's leak check
// is told to pass them over. Stacks through these libraries have no further frames to match.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libfreetype.so\n";
}
