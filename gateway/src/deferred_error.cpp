/*
 * Keeps the first failure as an identifier and a finished message until it can be raised.
 */
#include "gateway/deferred_error.h"

#include <cstdarg>
#include <cstdio>

#include "mex.h"

namespace gateway {

void DeferredError::record(const char* identifier, const char* format, ...) noexcept {
  if (recorded_) return;
  recorded_ = true;
  identifier_ = identifier;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message_, sizeof message_, format, arguments);
  va_end(arguments);
}

void DeferredError::raiseIfRecorded() const {
  // Passing the message through "%s" keeps its percent signs from being read as conversions.
  if (recorded_) mexErrMsgIdAndTxt(identifier_, "%s", message_);
}

}  // namespace gateway
