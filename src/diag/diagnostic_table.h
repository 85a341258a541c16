// Every diagnostic the program can show, one row each. The condition codes
// (diag/condition_code.h) and the catalogue (diag/message_catalogue.h) are
// both made from these rows, so a diagnostic is added here and nowhere else
// but at its caller and in its test.
//
//   ROW(name of its code, severity, message number, catalogue text)
//
// The text is a printf-style pattern with %d for the unit and %s for a file
// name or an event name; no other placeholder is filled.
//
// Every text ends in CR LF although standard error is a text stream that
// turns each LF into CR LF: a message line therefore reaches the stream
// ending in CR CR LF. That is the line every reader of these diagnostics
// knows; dropping the CR here would change every diagnostic's bytes.
//
// Input record too long (22) cannot happen any more and is kept only until
// its last caller is gone.
#pragma once

#define ZEPH_DIAGNOSTIC_TABLE(ROW)                                                                      \
  ROW(kPermissionDenied, Severe,   9, "permission to access file denied, unit %d, file %s\r\n")       \
  ROW(kCannotOverwrite,  Severe,  10, "cannot overwrite existing file, unit %d, file %s\r\n")         \
  ROW(kRecordTooLong,    Severe,  22, "input record too long, unit %d, file %s\r\n")                  \
  ROW(kCloseError,       Severe,  28, "CLOSE error, unit %d, file %s\r\n")                            \
  ROW(kFileNotFound,     Severe,  29, "file not found, unit %d, file %s\r\n")                         \
  ROW(kOpenFailure,      Severe,  30, "open failure, unit %d, file %s\r\n")                           \
  ROW(kWriteError,       Severe,  38, "error during write, unit %d, file %s\r\n")                     \
  ROW(kReadError,        Severe,  39, "error during read, unit %d, file %s\r\n")                      \
  ROW(kNoMemory,         Severe,  41, "insufficient virtual memory\r\n")                              \
  ROW(kNoSuchDevice,     Severe,  42, "no such device, unit %d, file %s\r\n")                         \
  ROW(kBadFileName,      Severe,  43, "file name specification error, unit %d, file %s\r\n")          \
  ROW(kWriteToReadOnly,  Severe,  47, "write to READONLY file, unit %d, file %s\r\n")                 \
  ROW(kInputConversion,  Severe,  64, "input conversion error, unit %d, file %s\r\n")                 \
  ROW(kConsoleEvent,     Error,  200, "program aborting due to %s event\r\n")
