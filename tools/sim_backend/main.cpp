// qv_sim_backend: a simulated trading backend for trying the client on this
// machine. Not part of the client.
//
//   qv_sim_backend [--host 127.0.0.1] [--port 4000] [--demo-email ...] [--demo-password ...]
//                  [--seed N] [--tick-ms 500] [--account-not-found DEMO:60:30]
//
// "--port 0" listens on a free port chosen by the system, for tests that start
// the backend as a child process. Once listening, the program writes, one line
// each and in this order:
//
//   Simulated backend listening on http://127.0.0.1:<port>
//   Demo user: <e-mail>
//   Demo password: <password>
//   Demo two-factor code: <code>
//   News service stand-in listening on http://127.0.0.1:<port>
//
// so a caller reads the port from the first line and waits for the two-factor
// code line. The news stand-in takes a free port of its own ("--news-port" sets one):
// the client reaches it through "newsApiBaseUrl".

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTextStream>

#include "sim_backend.h"
#include "sim_news_service.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("qv_sim_backend"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Simulated trading backend for the Quovana client"));
  parser.addHelpOption();
  const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                QStringLiteral("address"), QStringLiteral("127.0.0.1"));
  const QCommandLineOption port(QStringLiteral("port"),
                                QStringLiteral("Port to listen on (default 4000; 0 picks a free one)."),
                                QStringLiteral("port"), QStringLiteral("4000"));
  const QCommandLineOption email(QStringLiteral("demo-email"), QStringLiteral("E-mail of the demo user."),
                                 QStringLiteral("address"), QStringLiteral("demo@example.com"));
  const QCommandLineOption password(
      QStringLiteral("demo-password"),
      QStringLiteral("Password of the demo user (else QV_SIM_DEMO_PASSWORD, else a new random one)."),
      QStringLiteral("password"));
  const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the price walk."),
                                QStringLiteral("number"));
  const QCommandLineOption tick(QStringLiteral("tick-ms"),
                                QStringLiteral("Milliseconds between price steps (default 500)."), QStringLiteral("ms"),
                                QStringLiteral("500"));
  const QCommandLineOption newsPort(QStringLiteral("news-port"),
                                    QStringLiteral("Port of the news service stand-in (default 0: a free one)."),
                                    QStringLiteral("port"), QStringLiteral("0"));
  const QCommandLineOption positionPushes(
      QStringLiteral("push-positions-on-subscribe"),
      QStringLiteral("Answer every \"subscribe_positions\" with a push of the user's open positions."));
  const QCommandLineOption balancePushes(
      QStringLiteral("push-balances-on-subscribe"),
      QStringLiteral("Answer every \"subscribe_accounts\" with a push of each listed account's balance."));
  const QCommandLineOption accountNotFound(
      QStringLiteral("account-not-found"),
      QStringLiteral("TYPE:AFTER:FOR answers the reads of the LIVE or DEMO accounts with 404 \"Account not found\" "
                     "from AFTER seconds after the start for FOR seconds (e.g. DEMO:60:30)."),
      QStringLiteral("type:after:for"));
  parser.addOptions(
      {host, port, email, password, seed, tick, newsPort, positionPushes, balancePushes, accountNotFound});
  // Ends the process here on --help or on an option the parser does not know, so the checks below
  // only see a command line that parsed.
  parser.process(app);

  QTextStream out(stdout);
  QTextStream err(stderr);
  QHostAddress address;
  if (!address.setAddress(parser.value(host))) {
    err << "Not an IP address: " << parser.value(host) << Qt::endl;
    return 2;
  }
  bool portOk = false;
  // toUInt gives 0 for text that is not a number, and 0 is also the valid request for a free port,
  // so portOk is what tells "abc" from "0".
  const uint portNumber = parser.value(port).toUInt(&portOk);
  bool tickOk = false;
  const qint64 tickMs = parser.value(tick).toLongLong(&tickOk);
  // The upper bound keeps the later cast to quint16 exact: 70000 would wrap to 4464. The lower
  // bound on the tick also rules out zero and negative periods.
  if (!portOk || portNumber > 65535 || !tickOk || tickMs < 20) {
    err << "Invalid --port or --tick-ms" << Qt::endl;
    return 2;
  }

  qv::backend::SimBackend::Options options;
  options.demoEmail = parser.value(email);
  // The option wins over the environment variable even when its value is empty; the next line then
  // generates a password, as it does when neither is given.
  options.demoPassword = parser.isSet(password) ? parser.value(password) : qEnvironmentVariable("QV_SIM_DEMO_PASSWORD");
  if (options.demoPassword.isEmpty()) options.demoPassword = qv::backend::SimulatedUsers::generatePassword();
  options.seed = parser.isSet(seed) ? parser.value(seed).toULongLong() : QRandomGenerator::system()->generate64();
  options.tickMs = tickMs;
  options.pushPositionsOnSubscribe = parser.isSet(positionPushes);
  options.pushBalancesOnSubscribe = parser.isSet(balancePushes);
  if (parser.isSet(accountNotFound)) {
    // value() gives an empty string for an index past the end, so a short text such as "DEMO:60"
    // reaches the check below and is refused there. AFTER may be 0, which starts the outage at
    // once, while FOR has to be at least 1.
    const QStringList parts = parser.value(accountNotFound).split(u':');
    bool afterOk = false;
    bool forOk = false;
    const QString type = parts.value(0).toUpper();
    const qint64 after = parts.value(1).toLongLong(&afterOk);
    const qint64 length = parts.value(2).toLongLong(&forOk);
    if (parts.size() != 3 || (type != u"LIVE" && type != u"DEMO") || !afterOk || !forOk || after < 0 || length <= 0) {
      err << "Invalid --account-not-found: expected LIVE or DEMO, then two numbers of seconds, as in DEMO:60:30"
          << Qt::endl;
      return 2;
    }
    // DEMO:60:30 becomes afterMs 60000 and forMs 30000.
    options.accountNotFound =
        qv::backend::SimBackend::Options::AccountOutage{.type = type, .afterMs = after * 1000, .forMs = length * 1000};
  }

  std::unique_ptr<qv::backend::SimBackend> backend;
  // The constructor throws std::invalid_argument for a demo password that is too short or a demo
  // e-mail address it cannot register.
  try {
    backend = std::make_unique<qv::backend::SimBackend>(options);
  } catch (const std::exception& e) {
    err << "Cannot start: " << e.what() << Qt::endl;
    return 2;
  }
  if (!backend->start(address, static_cast<quint16>(portNumber))) {
    err << "Cannot listen on " << parser.value(host) << ':' << portNumber << ": " << backend->server().listenError()
        << Qt::endl;
    return 1;
  }
  if (!address.isLoopback()) {
    err << "Warning: listening beyond this machine; anyone who reaches it can sign in as the demo user." << Qt::endl;
  }
  // Read from the server after start(), because with --port 0 the real port is unknown before
  // that. Qt::endl flushes each line, so a parent process reading the pipe gets it at once.
  out << "Simulated backend listening on " << backend->server().baseUrl() << Qt::endl;
  out << "Demo user: " << options.demoEmail << Qt::endl;
  out << "Demo password: " << options.demoPassword << Qt::endl;
  out << "Demo two-factor code: " << backend->demoTwoFactorCode() << Qt::endl;
  qv::backend::SimNewsService news(QDateTime::currentSecsSinceEpoch());
  if (news.start(address, static_cast<quint16>(parser.value(newsPort).toUInt()))) {
    out << "News service stand-in listening on " << news.baseUrl() << Qt::endl;
  } else {
    err << "The news service stand-in could not listen; news stays empty." << Qt::endl;
  }
  return app.exec();
}
