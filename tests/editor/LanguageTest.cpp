// The editor in English beside Chinese: every window and dialog walked for
// texts still in Chinese after switching, the exact Chinese texts back after
// switching again, the sentences of the operations translated where they are
// shown, and the choice of language kept between runs.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "EditorFixtures.h"
#include "EditorTestBase.h"
#include "EditorTests.h"
#include "app/AnimationStrip.h"
#include "app/EditActions.h"
#include "app/EditorSettings.h"
#include "app/MainToolBar.h"
#include "app/MainWindow.h"
#include "app/PreviewPane.h"
#include "app/StatusPanes.h"
#include "app/ThumbnailGrid.h"
#include "app/Translation.h"
#include "app/ViewActions.h"
#include "dialogs/DelDlg.h"
#include "dialogs/InPutManyDlg.h"
#include "dialogs/RadioGroup.h"
#include "dialogs/ResultText.h"
#include "ops/EditHistory.h"
#include "ops/ResultTexts.h"
#include "util/TextUtils.h"

namespace qv::test {

namespace {

// Chinese, Japanese and Korean characters and their punctuation ("！", "，").
bool HasCjk(const QString& text) {
  for (char32_t c : text.toUcs4()) {
    if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x31FF) ||
        (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
        (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || c >= 0x20000) {
      return true;
    }
  }
  return false;
}

// Every text a user can see in a window and everything it holds (hidden
// dialogs, menus and actions included), keyed by the object and the kind of
// text, so two walks of the same windows can be compared text by text.
class TTextWalk {
 public:
  explicit TTextWalk(QWidget* root, const QList<QObject*>& exempt = {}) : m_exempt(exempt) {
    Walk(root);
    for (QWidget* w : root->findChildren<QWidget*>())
      Walk(w);
    for (QAction* a : root->findChildren<QAction*>())
      WalkAction(a);
  }

  const QMap<QString, QString>& Texts() const { return m_texts; }
  // "where: before -> after" of each text that differs in another walk.
  QStringList Changes(const TTextWalk& other) const {
    QStringList changed;
    for (const QString& key : m_texts.keys() + other.m_texts.keys()) {
      const QString before = m_texts.value(key), after = other.m_texts.value(key);
      if (before != after &&
          !changed.contains(key + QStringLiteral(": ") + before + QStringLiteral(" -> ") + after))
        changed << key + QStringLiteral(": ") + before + QStringLiteral(" -> ") + after;
    }
    return changed;
  }

  // "where: text" of each text with a CJK character.
  QStringList Cjk() const {
    QStringList found;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
      if (HasCjk(it.value()))
        found << it.key() + QStringLiteral(": ") + it.value();
    }
    return found;
  }

 private:
  void Add(const QObject* o, const char* what, const QString& text) {
    if (text.isEmpty() || m_exempt.contains(const_cast<QObject*>(o)))
      return;
    const QString name = o->objectName().isEmpty() ? QString() : QLatin1Char('#') + o->objectName();
    m_texts.insert(QStringLiteral("%1%2@%3.%4")
                       .arg(QLatin1String(o->metaObject()->className()), name)
                       .arg(reinterpret_cast<quintptr>(o), 0, 16)
                       .arg(QLatin1String(what)),
                   text);
  }

  void Walk(QWidget* w) {
    if (w->isWindow())
      Add(w, "windowTitle", w->windowTitle());
    Add(w, "toolTip", w->toolTip());
    Add(w, "statusTip", w->statusTip());
    Add(w, "whatsThis", w->whatsThis());
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      Add(w, "text", b->text());
    if (auto* l = qobject_cast<QLabel*>(w))
      Add(w, "text", l->text());
    if (auto* g = qobject_cast<QGroupBox*>(w))
      Add(w, "title", g->title());
    if (auto* e = qobject_cast<QLineEdit*>(w))
      Add(w, "placeholder", e->placeholderText());
    if (auto* m = qobject_cast<QMenu*>(w))
      Add(w, "title", m->title());
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      Add(w, "informative", box->informativeText());
      Add(w, "details", box->detailedText());
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < c->count(); ++i)
        Add(w, qPrintable(QStringLiteral("item%1").arg(i)), c->itemText(i));
    }
    if (auto* t = qobject_cast<QTableWidget*>(w)) {
      // The heading row; the rows below hold the user's files.
      for (int column = 0; column < t->columnCount(); ++column) {
        if (const QTableWidgetItem* item = t->item(0, column))
          Add(w, qPrintable(QStringLiteral("cell%1").arg(column)), item->text());
      }
    }
  }

  void WalkAction(QAction* a) {
    Add(a, "text", a->text());
    Add(a, "toolTip", a->toolTip());
  }

  QList<QObject*> m_exempt;
  QMap<QString, QString> m_texts;
};

// The fields of the forms in window that have no label or an empty one.
QStringList UnlabelledFields(QWidget* window) {
  QStringList found;
  for (QFormLayout* form : window->findChildren<QFormLayout*>()) {
    for (int row = 0; row < form->rowCount(); ++row) {
      QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
      QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
      auto* text = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
      if (field && field->widget() && (!text || text->text().isEmpty())) {
        found << QStringLiteral("%1 in %2")
                     .arg(QLatin1String(field->widget()->metaObject()->className()),
                          field->widget()->window()->windowTitle());
      }
    }
  }
  return found;
}

}  // namespace

class TLanguageTest : public TEditorTestBase {
  Q_OBJECT
 private:
  TMainToolBar* Bar() const { return m_window->ToolBar(); }

  // Chooses a language in the language menu, as a user would.
  void Choose(TLanguage language) {
    for (QAction* item : Bar()->LanguageMenu()->actions()) {
      if (item->data().toString() == QLatin1String(LanguageName(language)))
        item->trigger();
    }
    // Every window hears of the new language through posted events.
    QTest::qWait(50);
  }

  // The names of the languages, each in its own words, may hold CJK.
  QList<QObject*> LanguageNames() const {
    QList<QObject*> names;
    for (QAction* item : Bar()->LanguageMenu()->actions())
      names << item;
    return names;
  }

  // A window with something in every pane: a Wzl library open (its entries
  // carry their own pixel format), an entry chosen, a step to undo.
  void FillWindow() {
    QVERIFY(MakeLibrary(Lib("a.wzl"), TImageType::t_Wzl, 16, 12));
    Open(Lib("a.wzl"));
    m_window->Grid()->SelectCell(1, 0);
    m_window->Actions().MoveOffset(1, 0);  // "坐标", as a drag in the anchor view makes it
    QTest::qWait(200);                     // the undo buttons follow the history on a timer
  }

 private slots:
  void init() { BaseInit(); }
  void cleanup() {
    ApplyLanguage(TLanguage::Chinese);
    QTest::qWait(20);
    BaseCleanup();
  }

  void everyWindowInEnglishAndBackToTheSameChinese() {
    FillWindow();
    // The batch import in a state whose labels follow the choices: blank
    // entries appended ("添加张数").
    TfrmInPutManyDlg* many = m_window->Forms().frmInPutManyDlg;
    many->RadioGroup1->Button(3)->click();
    QCOMPARE(many->RzLabel1->text(), QString::fromUtf8("添加张数:"));

    QCOMPARE(UnlabelledFields(m_window), QStringList());
    const TTextWalk chinese(m_window, LanguageNames());
    QVERIFY(chinese.Texts().size() > 150);
    QVERIFY(!chinese.Cjk().isEmpty());

    Choose(TLanguage::English);
    QCOMPARE(CurrentLanguage(), TLanguage::English);
    const TTextWalk english(m_window, LanguageNames());
    QVERIFY2(english.Cjk().isEmpty(), qPrintable(english.Cjk().join(QLatin1Char('\n'))));
    // The same texts are there, each in English.
    QCOMPARE(english.Texts().keys(), chinese.Texts().keys());
    QCOMPARE(UnlabelledFields(m_window), QStringList());
    QCOMPARE(Bar()->ToolButtonOpenFile->text(), QStringLiteral("Open"));
    QCOMPARE(Bar()->ToolButtonUndo->toolTip(), QStringLiteral("Undo Offset (Ctrl+Z)"));
    QCOMPARE(many->RzLabel1->text(), QStringLiteral("Count:"));
    QVERIFY(m_window->Status()->Text(3).startsWith(QStringLiteral("Entry:00001 ")));
    QCOMPARE(m_window->Status()->Text(4), QStringLiteral("Wzl 16-bit colour Compressed:FALSE"));
    // No caption is cut short: a button that does not fit goes into the
    // tool bar's overflow menu, a status pane widens for a longer line.
    QTest::qWait(50);
    for (QToolButton* b : Bar()->findChildren<QToolButton*>()) {
      if (b->isVisible() && !b->text().isEmpty())
        QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()),
                 qPrintable(b->text()));
    }
    const QString kindLine = QStringLiteral("Pak(3) 32-bit colour Compressed:FALSE and more");
    m_window->Status()->SetText(4, kindLine);
    QVERIFY(m_window->Status()->Pane(4)->minimumWidth() >
            m_window->Status()->Pane(4)->fontMetrics().horizontalAdvance(kindLine));
    // A new caption must not take a button's keys away.
    QCOMPARE(Bar()->ToolButtonOpenFile->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(Bar()->ToolButtonClose->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    Choose(TLanguage::Chinese);
    const TTextWalk back(m_window, LanguageNames());
    // Qt's file dialogs give their Open and Save buttons a key ("打开(&O)")
    // only when they are built, not when they change language; every other
    // text is the same as before, to the byte.
    QStringList changed = chinese.Changes(back);
    static const QRegularExpression kQtMnemonic(
        QStringLiteral("^QPushButton@\\w+\\.text: (\\S+)\\(&[A-Z]\\) -> \\1$"));
    changed.removeIf([](const QString& change) { return kQtMnemonic.match(change).hasMatch(); });
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
  }

  void switchingKeepsWhatIsShown() {
    FillWindow();
    const QString chineseLine = m_window->Status()->Text(3);
    TAnimationStrip* strip = m_window->Preview()->Strip();
    strip->EditFrom->setValue(0);
    strip->EditTo->setValue(7);
    strip->Play();
    QVERIFY(strip->Sequencer().Playing());
    Choose(TLanguage::English);
    // The animation goes on, its button says so in English, and the sprite
    // line tells the same entry, size and offset as before.
    QVERIFY(strip->Sequencer().Playing());
    QCOMPARE(strip->PlayButton->text(), QStringLiteral("Pause"));
    static const QRegularExpression kNumbers(QStringLiteral("-?\\d+"));
    const auto numbers = [](const QString& line) {
      QStringList found;
      for (auto it = kNumbers.globalMatch(line); it.hasNext();)
        found << it.next().captured();
      return found;
    };
    QVERIFY(m_window->Status()->Text(3).startsWith(QStringLiteral("Entry:")));
    QCOMPARE(numbers(m_window->Status()->Text(3)), numbers(chineseLine));
    QCOMPARE(numbers(chineseLine).size(), 5);
    strip->Pause();
  }

  void modalWindowsInEnglish() {
    FillWindow();
    Choose(TLanguage::English);
    // Ctrl+F, Ctrl+G and a message box, each walked while it is shown.
    QStringList cjk;
    auto walkAndClose = [&cjk](QWidget* modal) {
      cjk << TTextWalk(modal).Cjk();
      modal->close();
    };
    m_driver.Expect(walkAndClose);
    QVERIFY(RunAndDrive([this] { m_window->FindFile(); }));
    m_driver.Expect(walkAndClose);
    QVERIFY(RunAndDrive([this] {
      m_window->View().GridMenu()->actions().last()->trigger();  // "跳转到…"
    }));
    auto saved = TfrmMain::UrlOpener();
    TfrmMain::UrlOpener() = [](const QUrl&) { return false; };
    m_driver.Expect(walkAndClose);
    QVERIFY(ClickAndDrive(Bar()->ToolButtonHomePage));
    TfrmMain::UrlOpener() = saved;
    QVERIFY2(cjk.isEmpty(), qPrintable(cjk.join(QLatin1Char('\n'))));
    QCOMPARE(m_driver.Titles(), QStringList({QStringLiteral("Find file"), QStringLiteral("Go to"),
                                             QStringLiteral("Message")}));

    // The sentence an operation hands back, in English where it is shown.
    m_driver.Expect([](QWidget* w) { qobject_cast<TfrmDelDlg*>(w)->BitBtnOK->click(); });
    m_driver.ExpectMessage();
    QVERIFY(ClickAndDrive(Bar()->ToolButtonDel));
    QCOMPARE(m_driver.Messages(), QStringList({QStringLiteral("Images deleted.")}));
  }

  void resultTextsShownInTheChosenLanguage_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("english");
    const auto row = [](const char* name, const std::string& shown, const char* english) {
      QTest::newRow(name) << QString::fromStdString(shown) << QString::fromUtf8(english);
    };
    row("plain", kOpenFailed, "The file could not be opened.");
    row("without the blank", kExportSucceededBmp, "Export succeeded.");
    row("of the history", kUndoChangedOutside,
        "The library was changed by another program; this cannot be undone.");
    row("counted", Format(kCropSucceededCount, 12), "Margins cropped (12).");
    row("counted, none", Format(kExportCancelled, 0), "Export stopped; 0 images were exported.");
    // Not one of the sentences: technical detail stays as it is.
    row("detail", "cannot open a.wil: No such file", "cannot open a.wil: No such file");
    row("near a counted one", "优化成功(x)！！！", "优化成功(x)！！！");
  }

  void resultTextsShownInTheChosenLanguage() {
    QFETCH(QString, shown);
    QFETCH(QString, english);
    const std::string text = shown.toStdString();
    // Chinese: the text itself, byte for byte.
    QCOMPARE(ResultText(text).toStdString(), text);
    QVERIFY(ApplyLanguage(TLanguage::English));
    QCOMPARE(ResultText(text), english);
  }

  void everySentenceOfTheOperationsHasItsEnglish() {
    const char* const sentences[] = {kOpenFailed,
                                     kLibraryDamaged,
                                     kLibraryReadOnly,
                                     kImportSucceeded,
                                     kImportFailed,
                                     kImportCancelled,
                                     kExportSucceeded,
                                     kExportSucceededBmp,
                                     kExportFailed,
                                     kExportCancelled,
                                     kOffsetChanged,
                                     kOffsetFailed,
                                     kDeleteSucceeded,
                                     kDeleteFailed,
                                     kCropSucceeded,
                                     kCropSucceededCount,
                                     kCropFailed,
                                     kCropCancelled,
                                     kCreateSucceeded,
                                     kCreateFailed,
                                     kConvertSucceeded,
                                     kConvertFailed,
                                     kConvertCancelled,
                                     kNoPakOpen,
                                     kNotAPak,
                                     kPasswordChanged,
                                     kPasswordChangeFailed,
                                     kPasswordChangeCancelled,
                                     kPasswordListNotSaved,
                                     kRepairSucceeded,
                                     kRepairFailed,
                                     kRepairNotNeeded,
                                     kUndoChangedOutside,
                                     kRedoChangedOutside,
                                     kUndoNotKept,
                                     kRedoNotKept,
                                     kUndoFailed,
                                     kRedoFailed};
    QVERIFY(ApplyLanguage(TLanguage::English));
    for (const char* sentence : sentences) {
      const QString english = QCoreApplication::translate(kResultContext, sentence);
      QVERIFY2(!english.isEmpty() && !HasCjk(english), sentence);
      // Emphasis stays with the Chinese.
      QVERIFY2(!english.contains(QStringLiteral("!!")), sentence);
    }
  }

  void languageFollowsTheSystemUnlessChosen_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("english");
    QTest::newRow("British English") << "en_GB"
                                     << "" << true;
    QTest::newRow("American English") << "en_US"
                                      << "" << true;
    QTest::newRow("Chinese") << "zh_CN"
                             << "" << false;
    QTest::newRow("Taiwanese Chinese") << "zh_TW"
                                       << "" << false;
    QTest::newRow("German") << "de_DE"
                            << "" << false;
    QTest::newRow("C") << "C"
                       << "" << false;
    QTest::newRow("English chosen") << "zh_CN"
                                    << "en" << true;
    QTest::newRow("Chinese chosen") << "en_US"
                                    << "zh_CN" << false;
    QTest::newRow("unknown saved value") << "en_US"
                                         << "klingon" << true;
    QTest::newRow("saved value with blanks") << "zh_CN"
                                             << " en " << true;
  }

  void languageFollowsTheSystemUnlessChosen() {
    QFETCH(QString, system);
    QFETCH(QString, saved);
    QFETCH(bool, english);
    const QString file = QString::fromStdString(AppDir()) + QStringLiteral("/lang.ini");
    {
      QSettings settings(file, QSettings::IniFormat);
      settings.setValue(QStringLiteral("interface/language"), saved);
    }
    const TEditorSettings loaded = TEditorSettings::Load(file);
    QCOMPARE(loaded.ShownLanguage(QLocale(system)) == TLanguage::English, english);
  }

  void choiceIsKeptForTheNextRun() {
    const QString file = TEditorSettings::FileIn(Session().sAppDir);
    QVERIFY(TEditorSettings::Load(file).Language.isEmpty());
    Choose(TLanguage::English);
    QCOMPARE(TEditorSettings::Load(file).Language, QStringLiteral("en"));
    // The other options written beside it stay as they were.
    QCOMPARE(TEditorSettings::Load(file).ThumbnailSize, m_window->Grid()->ThumbnailSize());
    // The menu shows which language is on.
    for (QAction* item : Bar()->LanguageMenu()->actions())
      QCOMPARE(item->isChecked(), item->data().toString() == QLatin1String("en"));
    Choose(TLanguage::Chinese);
    QCOMPARE(TEditorSettings::Load(file).Language, QStringLiteral("zh_CN"));
    QCOMPARE(Bar()->ToolButtonOpenFile->text(), QString::fromUtf8("打开"));
  }
};

static TRegisterTest<TLanguageTest> s_register;

}  // namespace qv::test

#include "LanguageTest.moc"
