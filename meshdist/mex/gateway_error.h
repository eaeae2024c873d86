// The one failure a call reports. Checks fill it in; the gateway raises it
// with mexErrMsgIdAndTxt only after all of its own work has unwound, because
// raising a host error throws through the caller's frames.
#pragma once

struct GatewayError {
  bool recorded;
  const char* identifier;  // e.g. "meshdist:badFaces"
  char message[512];
};

constexpr GatewayError NO_GATEWAY_ERROR = {false, "", ""};

// Records the failure unless one is already recorded (the first one counts).
void errorRecord(GatewayError* error, const char* identifier, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// "an" before a word that starts with a, e, i or o ("an int32 array"), else "a".
const char* articleFor(const char* word);
