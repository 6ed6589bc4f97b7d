#pragma once
// A modal layer over the whole window: a dimmed scrim that takes every click and
// key, and a panel placed by the subclass. It closes once, with a value or none
// (scrim click or Escape when dismissible), then deletes itself.

#include <QWidget>
#include <any>
#include <memory>

#include "core/widgets/completion.h"

namespace qv {

class ModalOverlay : public QWidget {
  Q_OBJECT
 public:
  ~ModalOverlay() override;

  // Closes with `value`.
  void complete(std::any value);
  // Closes with none.
  void dismiss() { complete({}); }
  bool isDismissible() const { return dismissible_; }
  void setDismissible(bool dismissible) { dismissible_ = dismissible; }

  // The value it closed with, or none.
  template <class T>
  QCoro::Task<std::optional<T>> result() {
    return awaitCompletion<T>(completion_);
  }
  std::shared_ptr<Completion> completion() const { return completion_; }

  // The overlay holding `widget`, if any.
  static ModalOverlay* containing(const QWidget* widget);

 signals:
  void closed();

 protected:
  // Covers the window of `anyWidgetInWindow`.
  explicit ModalOverlay(QWidget* anyWidgetInWindow);
  // Places the panel within the overlay's rectangle.
  virtual void layoutPanel() = 0;
  virtual QWidget* panel() const = 0;
  // Shows the overlay above everything else in the window and focuses it.
  void present();

  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::shared_ptr<Completion> completion_ = std::make_shared<Completion>();
  bool dismissible_ = true;
};

}  // namespace qv
