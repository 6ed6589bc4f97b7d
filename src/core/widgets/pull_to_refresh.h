#pragma once
// A frame around a scroll area in which F5, or pulling past the top (scrolling
// up with the wheel or the touchpad while the list already shows its start),
// runs the page's refresh. A spinner shows above the list until the refresh
// ends; a refresh asked for while one runs starts none.

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class QAbstractScrollArea;
class QTimer;

namespace qv {

class CircularProgressIndicator;

class PullToRefresh : public QWidget {
  Q_OBJECT
 public:
  using Refresh = std::function<QCoro::Task<void>()>;

  // How far past the top a pull must go, in pixels of scrolling.
  static constexpr int kPullThreshold = 72;
  // A pull not completed within this time starts over.
  static constexpr int kPullResetMs = 600;

  // Takes ownership of `area`.
  PullToRefresh(QAbstractScrollArea* area, Refresh refresh, QWidget* parent = nullptr);

  QAbstractScrollArea* area() const { return area_; }
  bool isRefreshing() const { return refreshing_; }
  // How far the pull under way has come, 0..1.
  double pullProgress() const;
  // Runs the refresh unless one is under way.
  void refresh();

 signals:
  void refreshingChanged(bool refreshing);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<void> run();
  void pull(int pixels);
  void render();

  QAbstractScrollArea* area_;
  Refresh refresh_;
  QWidget* strip_;
  CircularProgressIndicator* spinner_;
  QTimer* pullReset_;
  int pulled_ = 0;
  bool refreshing_ = false;
};

}  // namespace qv
