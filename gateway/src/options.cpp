/*
 * Matches an option name against the table and, when that fails, builds a message listing the
 * choices. findOption settles both the name and the presence of a value, which lets readOptions
 * read prhs[i + 1] right after it.
 */
#include "gateway/options.h"

#include <cstdio>
#include <cstring>

#include "gateway/argument_words.h"
#include "gateway/array_description.h"

namespace gateway {

namespace {

// "'A'", "'A' and 'B'", "'A', 'B' and 'C'" (with "or" for alternatives).
void listNames(const OptionNames& options, const char* lastJoin, char* text, size_t size) {
  text[0] = '\0';
  for (int k = 0; k < options.count; ++k) {
    // The k == 0 test comes first so that a single name gets no join; three names get "", ", " and
    // lastJoin.
    const char* join = k == 0 ? "" : (k == options.count - 1 ? lastJoin : ", ");
    const size_t used = std::strlen(text);
    // Once the text has been cut, used is size - 1 and the one byte left takes only the
    // terminator.
    std::snprintf(text + used, size - used, "%s'%s'", join, options.names[k]);
  }
}

}  // namespace

int findOption(const OptionNames& options, int position, int nrhs, const mxArray* const prhs[],
               DeferredError& error) noexcept {
  const mxArray* name = prhs[position];
  const ArgumentWord word = readWord(name);
  int option = -1;
  for (int k = 0; k < options.count && option < 0; ++k) {
    if (mxIsChar(name) && wordIs(word, options.names[k])) option = k;
  }
  if (option < 0) {
    char names[256];
    if (mxIsChar(name)) {
      listNames(options, " and ", names, sizeof names);
      error.record(options.identifier, "%s: argument %d names no option ('%.64s'); the options are %s",
                   options.command, position + 1, word.text, names);
    } else {
      listNames(options, " or ", names, sizeof names);
      error.record(options.identifier, "%s: argument %d must be an option name (%s), not %s", options.command,
                   position + 1, names, describeArray(name, CLASS_ONLY).text);
    }
    return -1;
  }
  // Tested after the name, so a misspelt last argument is reported as unknown, not as lacking a
  // value.
  if (position + 1 >= nrhs) {
    error.record(options.identifier, "%s: the option '%s' (argument %d) has no value", options.command,
                 options.names[option], position + 1);
    return -1;
  }
  return option;
}

}  // namespace gateway
