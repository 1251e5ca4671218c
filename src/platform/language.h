#pragma once
// The one process-wide language flag: every user-visible text is an (English, Japanese) pair and
// this flag picks one at the point of use. The application sets it from the settings at start-up.
// It lives in the platform layer so that the platform's own messages (file errors) follow it too.

extern unsigned char g_language_english;  // nonzero = English

// The text for the current language.
inline const char* tr(const char* english, const char* japanese) {
  return g_language_english ? english : japanese;
}
