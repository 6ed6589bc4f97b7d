#pragma once
// The card above a waiting session's messages: a pulsing agent badge, "Connecting
// to agent" with three dots fading in turn, and a hint. Shown only while the
// session waits and the user has sent nothing; its animations run while shown.

#include <QWidget>

class QVariantAnimation;

namespace qv {

struct LiveChatSessionActive;

class WaitingIndicator : public QWidget {
  Q_OBJECT
 public:
  explicit WaitingIndicator(QWidget* parent = nullptr);
  void setState(const LiveChatSessionActive& state);

  // The badge's scale (0.9 .. 1.1) and the dots' cycle position (0 .. 1).
  double pulseScale() const { return pulse_; }
  double dotsPhase() const { return dots_; }
  bool isAnimating() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* badge_;
  QWidget* dotsView_;
  QVariantAnimation* pulseAnimation_;
  QVariantAnimation* dotsAnimation_;
  double pulse_ = 0.9;
  double dots_ = 0;
};

}  // namespace qv
