/*
 * Turns the first argument of a call into a Command. An argument that is not text is recorded as
 * an error, while unknown text gives INVALID with nothing recorded, which lets the caller tell the
 * two apart.
 */
#include "command_text.h"

#include "gateway/argument_words.h"
#include "gateway/array_description.h"

Command commandRead(const mxArray* argument, gateway::DeferredError& error) {
  if (!mxIsChar(argument)) {
    error.record("meshdist:badCommand",
                 "the first argument must be the command text 'init', 'march' or 'deinit', not %s",
                 gateway::describeArray(argument, gateway::CLASS_ONLY).text);
    return Command::INVALID;
  }
  const gateway::ArgumentWord word = gateway::readWord(argument);
  if (gateway::wordIs(word, "init")) return Command::INIT;
  if (gateway::wordIs(word, "march")) return Command::MARCH;
  if (gateway::wordIs(word, "deinit")) return Command::DEINIT;
  return Command::INVALID;
}
