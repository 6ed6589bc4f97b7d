#pragma once
// The narrow brand block: a 64 px logo mark, the app name and, when given, a grey
// subtitle; all centred.

#include <QWidget>
#include <optional>

namespace qv {

class AuthLabel;

class AuthBrandHero : public QWidget {
  Q_OBJECT
 public:
  explicit AuthBrandHero(const std::optional<QString>& subtitle = std::nullopt, QWidget* parent = nullptr);

  void setSubtitle(const std::optional<QString>& subtitle);
  std::optional<QString> subtitle() const;

 private:
  AuthLabel* subtitle_;
};

}  // namespace qv
