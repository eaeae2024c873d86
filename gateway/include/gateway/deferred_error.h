// The one failure a gateway call reports. Checks record it; the exported
// entry raises it through the host only after the call's own work has
// unwound: a host error throws through every frame between it and the host,
// past whatever those frames still had to release.
#pragma once

#if defined(__GNUC__)
#define GATEWAY_PRINTF_FORMAT(format_index, first_argument) \
  __attribute__((format(printf, format_index, first_argument)))
#else
#define GATEWAY_PRINTF_FORMAT(format_index, first_argument)
#endif

namespace gateway {

class DeferredError {
 public:
  // Records the failure unless one is recorded already: the first one counts.
  // The identifier is kept by address (a string literal).
  void record(const char* identifier, const char* format, ...) noexcept GATEWAY_PRINTF_FORMAT(3, 4);

  bool recorded() const noexcept { return recorded_; }
  const char* identifier() const noexcept { return identifier_; }
  const char* message() const noexcept { return message_; }

  // Raises the recorded failure through the host, which does not return;
  // returns at once when nothing is recorded.
  void raiseIfRecorded() const;

 private:
  bool recorded_ = false;
  const char* identifier_ = "";
  char message_[512] = "";
};

}  // namespace gateway
