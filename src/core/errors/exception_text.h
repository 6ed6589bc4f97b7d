#pragma once

#include <QString>
#include <exception>

namespace qv {

// The text form of an exception, for the places that show an unexpected error as
// text: "<Kind>: <message>" for the app's exceptions ("FormatException: ..."),
// "Exception: <message>" for plain exceptions, and what() for anything else.
QString exceptionText(const std::exception& error);

// The shorter text form where a caught error is wrapped into another message:
// the message alone for the app's exceptions, "Exception: <message>" for plain
// exceptions, and what() for anything else.
QString errorMessageText(const std::exception& error);

}  // namespace qv
