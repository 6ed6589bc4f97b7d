#pragma once
// The user's round avatar in the rail and the sidebar: the picture from the
// avatar address over a circle in the primary colour, or the initial when there
// is no address. A picture that fails to load leaves the plain circle.

#include <QImage>
#include <QWidget>
#include <optional>

class QNetworkAccessManager;

namespace qv {

class NavAvatar : public QWidget {
  Q_OBJECT
 public:
  explicit NavAvatar(int radius, QWidget* parent = nullptr);

  // Loads the picture when the address changed.
  void setProfile(const QString& initial, const std::optional<QString>& avatarUrl);
  QString initial() const { return initial_; }
  const std::optional<QString>& avatarUrl() const { return url_; }
  bool hasPicture() const { return !picture_.isNull(); }

  QSize sizeHint() const override { return QSize(2 * radius_, 2 * radius_); }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // A picture is at most wire::kMaxImageBytes and must arrive within this.
  static constexpr qint64 kLoadTimeoutMs = 30'000;
  QCoro::Task<void> load(QString url);

  int radius_;
  QString initial_;
  std::optional<QString> url_;
  QImage picture_;
  QNetworkAccessManager* http_ = nullptr;
};

}  // namespace qv
