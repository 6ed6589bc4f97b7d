#pragma once
// Plain text in a fixed style of the signed-out screens (they do not follow the
// user's theme, so their texts do not use theme styles).

#include <QLabel>
#include <utility>
#include <vector>

#include "core/theme/app_fonts.h"

namespace qv {

class AuthLabel : public QLabel {
  Q_OBJECT
 public:
  AuthLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

  void setTextStyle(const TextStyle& style);
  const TextStyle& textStyle() const { return style_; }

  // A wrapped text's height for `width`, as QLabel gives it. QLabel lays the text
  // out anew on every call, and one layout pass asks for the same few widths dozens
  // of times; the answers are kept while the text and everything its layout reads
  // stay the same.
  int heightForWidth(int width) const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // What a wrapped text's height depends on besides the width.
  struct LayoutInputs {
    QString text;
    QFont font;
    QMargins contents;
    int margin = 0;
    int indent = 0;
    Qt::TextFormat format = Qt::PlainText;
    bool operator==(const LayoutInputs&) const = default;
  };
  LayoutInputs layoutInputs() const;

  TextStyle style_;
  mutable LayoutInputs heightsFor_;
  mutable std::vector<std::pair<int, int>> heights_;  // width -> height, the latest last
};

}  // namespace qv
