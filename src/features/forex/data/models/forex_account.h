#pragma once
// A trading account of the user, with its MT5 login once one was issued.

#include <QString>
#include <optional>

#include "core/json/json_reader.h"

namespace qv {

struct ForexAccount {
  QString id;
  QString accountId;
  QString type = QStringLiteral("DEMO");  // "LIVE" or "DEMO"
  QString status = QStringLiteral("ACTIVE");
  double balance = 0;
  std::optional<double> equity;
  std::optional<double> margin;
  std::optional<double> freeMargin;
  std::optional<double> marginLevel;
  std::optional<double> bonus;
  std::optional<double> credit;
  QString currency = QStringLiteral("USD");
  std::optional<qint64> leverage;
  std::optional<QString> groupId;
  QString mt5Status = QStringLiteral("NOT_REQUESTED");
  std::optional<QString> mt5Login;  // shown after "· MT5 #"
  std::optional<QString> mt5Server;

  static ForexAccount fromJson(const Json& json);
  // Whether the record's "id" can name the account to the backend: a text that is
  // not blank, or a number (read as its text). Null, a missing id, an object, a
  // list or a flag cannot.
  static bool hasUsableId(const Json& json);
  // The cache format: keys and their order are read back by fromJson.
  Json toJson() const;

  bool isTradable() const;
  bool isDemo() const;
};

}  // namespace qv
