#pragma once
// What the web view and its browser program (quovana-browser, built beside the
// executable) say to each other over a local socket: one JSON object a line,
// each with its "type".
//
//   view -> browser                         browser -> view
//   load {url}                              ready {window, sandboxOff}
//   reload                                  unavailable {reason}
//   resize {width, height}                  navigate {id, url}  (waits for the answer)
//   navigation {id, allow}  (the answer)    loadStarted {url}
//   close                                   drawn {url}  (the load's page first drew)
//                                           loadFinished {url}
//                                           loadFailed {url, code, domain}
//                                           stopped {reason}
//
// The browser decides nothing: every navigation is put to the view, which answers
// at once; the browser refuses what is not answered in time.

#include <QByteArray>
#include <QIODevice>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace qv::browserChannel {

// Longer lines end the conversation: an address is far shorter.
inline constexpr qint64 kMaxLineBytes = 1 << 20;
// How long the browser waits for the answer to a navigation.
inline constexpr int kNavigationAnswerMs = 10'000;

// The browser program's options on its command line.
inline const QString kChannelOption = QStringLiteral("channel");
inline const QString kParentWindowOption = QStringLiteral("parent-window");
inline const QString kSizeOption = QStringLiteral("size");
inline const QString kBackgroundOption = QStringLiteral("background");

// One message as the line that carries it, newline included.
QByteArray encode(const QJsonObject& message);
// The message of a line; none for what is not a JSON object with a text "type".
std::optional<QJsonObject> decode(const QByteArray& line);

// The next whole line's message from `device`: none when no whole line is
// waiting, or when the line cannot be read (`broken` is then set: a line over
// the limit or not a message ends the conversation).
std::optional<QJsonObject> readMessage(QIODevice& device, bool& broken);

}  // namespace qv::browserChannel
