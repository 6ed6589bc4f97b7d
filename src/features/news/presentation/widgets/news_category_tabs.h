#pragma once
// The category chips: "All News" and seven categories in a sideways-scrolling
// row. The selected chip follows the page's state; a tap reports the chip's id,
// or none for "All News".

#include <QScrollArea>
#include <functional>
#include <optional>

class QAbstractButton;

namespace qv {

class NewsCategoryTabs : public QScrollArea {
  Q_OBJECT
 public:
  struct Chip {
    QString id;
    QString label;
  };
  static const QList<Chip>& chips();

  explicit NewsCategoryTabs(std::function<void(std::optional<QString>)> onCategorySelected, QWidget* parent = nullptr);

  // None (or "all") selects "All News".
  void setSelected(const std::optional<QString>& category);
  QString selectedId() const { return selected_; }
  QAbstractButton* chipButton(const QString& id) const;

 private:
  std::function<void(std::optional<QString>)> onCategorySelected_;
  QList<QAbstractButton*> buttons_;
  QString selected_ = QStringLiteral("all");
};

}  // namespace qv
