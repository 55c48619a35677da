// How the editor starts: its command line (a library to open, --help,
// --version, refusals), the check for a display, and a library named on the
// command line opening once the start-up step has read the password list.
#include <QTest>
#include <fstream>

#include "EditorFixtures.h"
#include "EditorTestBase.h"
#include "EditorTests.h"
#include "app/EditorArgs.h"
#include "app/MainWindow.h"
#include "app/StartFile.h"
#include "session/EditorSession.h"

// Registers TAction as a metatype so that QTest::addColumn<A> and QFETCH can carry it in the data
// rows below.
Q_DECLARE_METATYPE(qv::TEditorArgs::TAction)

namespace qv::test {

// The words alone: no window needed.
class TEditorArgsTest : public QObject {
  Q_OBJECT
 private slots:
  // Each row gives the words, the action ReadInfoRequest answers before Qt starts, then the
  // action, file and error of the full ReadEditorArgs parse. "-h after a file" shows that help
  // wins wherever it stands and leaves the file empty. The "--" rows show that words after it are
  // file names even when they look like options.
  void commandLine_data() {
    using A = TEditorArgs::TAction;
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<A>("info");  // what is answered before Qt starts
    QTest::addColumn<A>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing") << QStringList() << A::Run << A::Run << ""
                             << "";
    QTest::newRow("a library") << QStringList{"a.wil"} << A::Run << A::Run << "a.wil"
                               << "";
    QTest::newRow("help") << QStringList{"--help"} << A::Help << A::Help << ""
                          << "";
    QTest::newRow("-h after a file") << QStringList{"a.wil", "-h"} << A::Help << A::Help << ""
                                     << "";
    QTest::newRow("version") << QStringList{"--version"} << A::Version << A::Version << ""
                             << "";
    QTest::newRow("a file named --help")
        << QStringList{"--", "--help"} << A::Run << A::Run << "--help"
        << "";
    QTest::newRow("a file named -x") << QStringList{"--", "-x"} << A::Run << A::Run << "-x"
                                     << "";
    // The early check gives Run for an unknown option and leaves the refusal to the full parse;
    // "two libraries" behaves the same way and names the extra file in its error.
    QTest::newRow("unknown option") << QStringList{"a.wil", "--frob"} << A::Run << A::Refuse << ""
                                    << "unknown option --frob";
    QTest::newRow("two libraries") << QStringList{"a.wil", "b.wil"} << A::Run << A::Refuse << ""
                                   << "one library at a time: b.wil is one too many";
  }
  // Both parsers take std::string words, so the Qt list is copied into a vector once and the same
  // vector is passed to each.
  void commandLine() {
    QFETCH(QStringList, words);
    QFETCH(TEditorArgs::TAction, info);
    QFETCH(TEditorArgs::TAction, action);
    QFETCH(QString, file);
    QFETCH(QString, error);
    std::vector<std::string> list;
    for (const QString& word : words)
      list.push_back(word.toStdString());
    QCOMPARE(ReadInfoRequest(list).Action, info);
    const TEditorArgs args = ReadEditorArgs(list);
    QCOMPARE(args.Action, action);
    QCOMPARE(QString::fromStdString(args.File), file);
    QCOMPARE(QString::fromStdString(args.Error), error);
  }

  // The usage text opens with the program name and a space, and it names xvfb-run as the way to
  // start without a display.
  void usageTellsTheVersionAndTheDisplayNeed() {
    const QString usage = QString::fromStdString(EditorUsage());
    QVERIFY(usage.startsWith(QStringLiteral("quorvane ")));
    QVERIFY(usage.contains(QStringLiteral("xvfb-run")));
  }

  // The three strings go to MissingDisplayReason as its display, wayland and platform arguments;
  // the words may carry "-platform". Only the rows where none of these is set are refused, and a
  // library file alone does not count as a platform.
  void missingDisplay_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("refused");
    QTest::newRow("none") << QStringList() << ""
                          << ""
                          << "" << true;
    QTest::newRow("X11") << QStringList() << ":0"
                         << ""
                         << "" << false;
    QTest::newRow("Wayland") << QStringList() << ""
                             << "wayland-0"
                             << "" << false;
    QTest::newRow("QT_QPA_PLATFORM") << QStringList() << ""
                                     << ""
                                     << "offscreen" << false;
    QTest::newRow("-platform") << QStringList{"-platform", "offscreen"} << ""
                               << ""
                               << "" << false;
    QTest::newRow("a library only") << QStringList{"a.wil"} << ""
                                    << ""
                                    << "" << true;
  }
  void missingDisplay() {
    QFETCH(QStringList, words);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, platform);
    QFETCH(bool, refused);
    std::vector<std::string> list;
    for (const QString& word : words)
      list.push_back(word.toStdString());
    // An empty variable counts as unset.
    const QByteArray d = display.toUtf8(), w = wayland.toUtf8(), p = platform.toUtf8();
    // Display and wayland are passed as C strings, empty when unset, while the platform is passed
    // as nullptr when unset, so both ways of being unset are exercised. The QByteArrays must stay
    // alive while the call reads their constData pointers.
    const std::string reason = MissingDisplayReason(list, d.constData(), w.constData(),
                                                    platform.isEmpty() ? nullptr : p.constData());
    // A non-empty reason means a refusal, and every refusal must show the xvfb-run command line to
    // use instead.
    QCOMPARE(!reason.empty(), refused);
    if (refused)
      QVERIFY(QString::fromStdString(reason).contains(QStringLiteral("xvfb-run quorvane")));
  }
};

// Builds on the shared fixture, so each slot gets a fresh folder and window from BaseInit.
class TEditorStartTest : public TEditorTestBase {
  Q_OBJECT
 private slots:
  void init() { BaseInit(); }
  void cleanup() { BaseCleanup(); }

  // A listed Pak file named on the command line opens without a prompt: the
  // open waits for the start-up step that reads Pak.txt.
  void libraryOnTheCommandLineOpensAfterStartUp() {
    // The library's password, "secret", is not the fixtures' default. The open can only succeed
    // without a prompt if the "name|password" line in Pak.txt has been read.
    const std::string path = Lib("listed.Pak");
    QVERIFY(MakeLibrary(path, TImageType::t_Kestrovel, 16, 7, 12, 9, 0, "secret"));
    std::ofstream(AppDir() + "/Pak.txt") << "listed.Pak|secret\n";
    // The window from BaseInit ran its start-up step before Pak.txt existed, so a new window is
    // built to read the list.
    DestroyWindow();
    m_window = new TfrmMain(AppDir());
    // The open is only queued here. The check that follows shows that nothing opens before the
    // window is shown.
    OpenWhenStarted(*m_window, QLib("listed.Pak"));
    QVERIFY(!Session().GameImages);  // not before the window is up
    m_window->show();
    // QTRY polls for up to 3000 ms, giving the start-up timer and the queued open time to run.
    QTRY_VERIFY_WITH_TIMEOUT(Session().GameImages != nullptr, 3000);
    QCOMPARE(QString::fromStdString(Session().GameImages->FileName()), QLib("listed.Pak"));
    QCOMPARE(Session().GameImages->ImageCount(), 7);
    // An empty title list means the driver saw no modal window at all.
    QVERIFY(m_driver.Titles().isEmpty());  // no password prompt came up
    // The start-up timer fires once: the library is not opened a second time.
    Session().GameImages.reset();
    QTest::qWait(300);
    QVERIFY(!Session().GameImages);
  }
};

// These static objects push factories into EditorTestClasses during static initialisation, before
// main walks the list.
static TRegisterTest<TEditorArgsTest> s_registerArgs;
static TRegisterTest<TEditorStartTest> s_registerStart;

}  // namespace qv::test

#include "EditorStartTest.moc"
