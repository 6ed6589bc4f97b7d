#pragma once
#include <QObject>

class WebViewUrlPolicyTest : public QObject {
  Q_OBJECT
 private slots:
  void allowed_data();
  void allowed();
  void initialUrl_data();
  void initialUrl();
  void allowListEntries();
};
