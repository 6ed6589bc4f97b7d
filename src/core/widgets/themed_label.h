#pragma once
// A label whose font and colour come from the active theme through a style
// function, re-read whenever the theme changes. The one way screens write text:
//
//   auto* title = new ThemedLabel(tr("Positions"), &GlobalThemeExtensions::h5);
//   auto* hint = new ThemedLabel(text, [](const GlobalThemeExtensions& t) { return t.bodyS(); });

#include <QLabel>
#include <functional>

#include "core/theme/global_theme_extensions.h"

namespace qv {

class ThemedLabel : public QLabel {
  Q_OBJECT
 public:
  using StyleFn = std::function<TextStyle(const GlobalThemeExtensions&)>;

  explicit ThemedLabel(const QString& text = {}, StyleFn style = &GlobalThemeExtensions::bodyM,
                       QWidget* parent = nullptr);

  void setStyleFn(StyleFn style);
  // The style under the widget's current theme.
  TextStyle textStyle() const;
  // One line cut with an ellipsis at the end when it does not fit.
  void setElided(bool elided);
  bool isElided() const { return elided_; }

  QSize minimumSizeHint() const override;

  // Re-reads the style; runs by itself on theme changes.
  void refreshStyle();

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  StyleFn style_;
  bool elided_ = false;
};

}  // namespace qv
