#pragma once

#include <QDateTime>
#include <QMap>
#include <QStringList>

namespace qv {

struct SettingsModel;

struct SettingsEntity {
  QMap<QString, QString> settings;  // a later duplicate key replaces an earlier one
  QStringList extensions;
  QDateTime lastUpdated;  // when the entity was built, also from the stored copy

  static SettingsEntity fromModel(const SettingsModel& model, QDateTime builtAt);
  // What the shell runs on when the first answer is too slow: only "forex".
  static SettingsEntity minimalForexBootstrap(QDateTime builtAt = QDateTime::currentDateTime());

  bool operator==(const SettingsEntity&) const = default;
};

}  // namespace qv
