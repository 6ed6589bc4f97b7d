#pragma once
// A modal sheet anchored to the bottom of the window, sized to its content (at
// most 90 % of the window height, scrolling beyond; it follows the content when
// rows appear or go), top corners rounded 10, on
// the page background, with a short drag handle. It returns a value, or none
// when dismissed:
//
//   auto* sheet = BottomSheet::open(this, new ModifyForm);
//   // inside the form: BottomSheet::containing(this)->complete(levels);
//   std::optional<Levels> levels = co_await sheet->result<Levels>();

#include "core/widgets/modal_overlay.h"

class QScrollArea;

namespace qv {

class BottomSheet : public ModalOverlay {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 640;

  // Opens over the window of `anyWidgetInWindow`; the sheet owns `content`.
  static BottomSheet* open(QWidget* anyWidgetInWindow, QWidget* content, bool dismissible = true);
  static BottomSheet* containing(const QWidget* widget);

  QWidget* content() const { return content_; }
  // A sheet of a fixed share of the window height instead of its content's
  // height (the content fills it and scrolls its own parts).
  void setHeightShare(double share);
  void setTopCornerRadius(double radius);

 protected:
  void layoutPanel() override;
  QWidget* panel() const override { return panel_; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  BottomSheet(QWidget* anyWidgetInWindow, QWidget* content);

  QWidget* panel_;
  QScrollArea* scroll_;
  QWidget* content_;
  double heightShare_ = 0;
};

}  // namespace qv
