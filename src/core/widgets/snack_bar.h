#pragma once
// Snack bars: short messages floating at the bottom of a window, one at a time.
// Each window has one host; a new message waits behind the one on screen.
// A message belongs to the page on top of the window's page stack when it is
// shown: it goes (or is dropped from the queue) when that page is popped or
// covered by another page, so a page that closes itself shows its message
// after popping. It floats above the page's fixed bottom controls (a submit
// bar, a reply box, the navigation bar, the controls of an open sheet), never
// over them, and never over a button that trades: a tap meant for its button
// must not land on one once it has gone.
//
//   SnackBarHost::of(this)->show({.message = "Copied " + id, .durationMs = 1200});
//   SnackBarHost::of(this)->replace({.message = error, .background = t.colors().error,
//                                    .durationMs = 2000});
//   SnackBarHost::of(this)->removeAll();   // sign-out

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "core/time/clock.h"

class QWidget;

namespace qv {

class SnackBarView;

struct SnackBarSpec {
  static constexpr int kDefaultDurationMs = 4000;

  QString message;
  int durationMs = kDefaultDurationMs;
  // None: the inverse of the surface (dark on light themes, light on dark ones).
  std::optional<QColor> background;
  std::optional<QColor> textColor;
  // A QvIcons name shown before the message.
  QString icon;
  std::optional<QColor> iconColor;
  // A text button at the end; pressing it runs the action and closes the snack bar.
  QString actionLabel;
  std::function<void()> action;
  // A second button after it, the same way, for a message with two ways out.
  QString secondActionLabel;
  std::function<void()> secondAction;
  // A notice about the sign-out itself ("Session ended: ..."): removeAll keeps it
  // and shows it again, its whole duration, on the screen that follows; it
  // belongs to no page.
  bool outlivesSignOut = false;

  // Puts `run` on the first of the two buttons still free; none is left after two.
  void addAction(QString label, std::function<void()> run);
};

// Marks a button that sends an order: no snack bar lies over it, wherever it sits,
// and one on screen moves away when the button comes under it (a sheet opens or
// grows under the message).
void keepSnackBarsOff(QWidget* tradeButton);

class SnackBarHost : public QObject {
  Q_OBJECT
 public:
  // The host of the window holding `anyWidgetInWindow`, made on first use.
  static SnackBarHost* of(QWidget* anyWidgetInWindow);
  // The host of `window`, when it has one.
  static SnackBarHost* existing(QWidget* window);

  // Durations run on this clock (tests pass a manual one).
  void setClock(Clock& clock) { clock_ = &clock; }

  // Queued behind the snack bar on screen; shown at once when there is none.
  void show(SnackBarSpec spec);
  // Removes the one on screen and every queued one, then shows `spec`.
  void replace(SnackBarSpec spec);
  // Closes the one on screen; the next queued one follows.
  void hideCurrent();
  // Closes the one on screen and drops every queued one, except sign-out notices,
  // which start again from the beginning.
  void removeAll();
  // Moves the one on screen off the controls again once the current layout pass
  // is over (a control came under it).
  void placeSoon();

  // The message on screen, or none.
  std::optional<QString> currentMessage() const;
  SnackBarView* currentView() const;
  int queuedCount() const { return static_cast<int>(queue_.size()); }

 signals:
  // A snack bar appeared or went.
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit SnackBarHost(QWidget* window);
  // A message and the page it belongs to (none: it stays across pages).
  struct Entry {
    SnackBarSpec spec;
    QPointer<QWidget> stack;
    QPointer<QWidget> page;
    bool bound = false;
  };

  Entry entryFor(SnackBarSpec spec);
  bool belongsOffScreen(const Entry& entry) const;
  void pagesChanged();
  void showNext();
  void closeCurrent();
  void place();
  // The areas on screen of the window's fixed controls, or of its trade buttons alone.
  QList<QRect> controlAreas(bool tradeOnly) const;

  QWidget* window_;
  Clock* clock_;
  std::deque<Entry> queue_;
  QPointer<SnackBarView> view_;
  std::optional<Entry> shown_;
  std::unique_ptr<ClockTimer> timer_;
  bool placing_ = false;
};

}  // namespace qv
