#pragma once
// The frame of every sign-in, registration and reset page, always in the light
// theme on white. Wide (at least 960 px): the dark hero pane on the left and the
// content column on the right, in the ratio 5 to 6. Narrow: the content column
// alone. The column is at most 440 wide, centred, scrolling when too tall.

#include <QWidget>
#include <optional>

class QScrollArea;

namespace qv {

class AuthBrandHero;
class AuthLabel;

struct AuthShellOptions {
  bool showBrand = false;
  std::optional<QString> brandText;
  // A transparent bar with a back arrow above both layouts.
  bool appBar = false;
};

class AuthShell : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideBreakpoint = 960;
  static constexpr int kColumnMaxWidth = 440;
  static inline const QString kDefaultHeadline = QStringLiteral("Trade without limits");

  AuthShell(QWidget* content, AuthShellOptions options, QWidget* parent = nullptr);

  bool isWide() const { return wide_; }
  void setBrandText(const std::optional<QString>& text);
  // The brand text now shown: the narrow subtitle or the wide headline.
  QString shownBrandText() const;
  QWidget* heroPane() const { return hero_; }
  QWidget* content() const { return content_; }
  QWidget* backButton() const { return back_; }

 signals:
  void backRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyLayout();

  AuthShellOptions options_;
  QWidget* content_;
  QWidget* hero_;
  QWidget* back_ = nullptr;
  QScrollArea* scroll_;
  QWidget* column_;
  AuthBrandHero* narrowBrand_ = nullptr;
  QWidget* wideBrand_ = nullptr;
  AuthLabel* headline_ = nullptr;
  bool wide_ = false;
};

}  // namespace qv
