#pragma once
// A themed label that wraps its text onto at most a given number of lines at its
// current width, the last one cut with an ellipsis when more would follow. Its
// height follows the lines shown; its width comes from the layout.

#include "core/widgets/themed_label.h"

namespace qv {

// `text` broken into at most `maxLines` lines of `width` in `font`.
QStringList limitedLines(const QString& text, const QFont& font, qreal width, int maxLines);

class LineLimitedLabel : public ThemedLabel {
  Q_OBJECT
 public:
  LineLimitedLabel(int maxLines, StyleFn style, QWidget* parent = nullptr);

  void setFullText(const QString& text);
  QString fullText() const { return fullText_; }
  int maxLines() const { return maxLines_; }
  // Lines shown at the current width.
  int shownLines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void relayout();

  int maxLines_;
  QString fullText_;
};

}  // namespace qv
