/*
 * Checks the desktop help from its project source to the window the user sees. One part reads the
 * help project and looks its entries up in the compiled collection. Another drives the main
 * window, the options dialog and the help window with simulated clicks and keys, then reads page,
 * owner and lists back through Help::window(). HelpFixture points Help at the collection before
 * each of its tests and resets it afterwards, since that setting is shared state. The last test
 * runs the build's link check as a separate process on small projects it writes itself.
 */
#include "desktop/Help.h"
#include "DesktopTestSupport.h"
#include "SystemDialogsSupport.h"
#include "TestSupport.h"
#include "Workstations.h"
#include "core/Paths.h"
#include "desktop/Commands.h"
#include "desktop/HelpWindow.h"
#include "desktop/fSetting.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QXmlStreamReader>

namespace {

using testsupport::ScriptedSeams;

// One keyword entry of the help project. The id may be empty; such a keyword is then looked up by
// name alone.
struct Keyword
{
    QString name;
    QString id;
    QString ref;
};

// What readProject collects. The refs here and in Keyword are relative to the help's folder and
// may end in an anchor, as in "options.html#options".
struct Project
{
    QStringList files;
    QStringList sectionRefs;
    QList<Keyword> keywords;
};

// Reads the project in a single pass and looks at start elements wherever they stand, so nested
// sections come out as one flat list. A file that can't be opened or parsed fails the test but
// still returns what was read, so callers must check that they got something.
Project readProject(const QString &qhp)
{
    Project p;
    QFile f(qhp);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qhp.toStdString();
    QXmlStreamReader xml(&f);
    // A parse error also makes atEnd() true, so a malformed project ends the loop early instead of
    // hanging it; hasError() after the loop tells the two endings apart.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("file"))
            p.files << xml.readElementText().trimmed();
        else if (xml.name() == QLatin1String("section"))
            p.sectionRefs << a.value("ref").toString();
        else if (xml.name() == QLatin1String("keyword"))
            p.keywords.append({ a.value("name").toString(), a.value("id").toString(), a.value("ref").toString() });
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return p;
}

// Waits, without a fixed time, for the help engine's own threads (index and contents are built in the background).
bool settle(const std::function<bool()> &done)
{
    // The 20 seconds are an upper bound, not a wait: the loop ends as soon as the condition holds.
    QDeadlineTimer deadline(20000);
    // Running the event loop here lets signals queued by the background threads reach this thread;
    // sleeping instead would keep the condition from ever changing.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition that came true in the last round counts even though the time
    // is up.
    return done();
}

// Clicks the tab with the mouse instead of setting the index, so that what the window does on a
// user's tab change, such as moving the focus, is tested too. The tab's rectangle is in the tab
// bar's coordinates, so the click goes to the bar.
void clickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Clicks the button the toolbar made for the action. The action must be on the first toolbar found
// in the window, because widgetForAction() gives null for one that isn't there.
void clickToolButton(QWidget *window, QAction *action)
{
    QTest::mouseClick(window->findChild<QToolBar *>()->widgetForAction(action), Qt::LeftButton);
}

// Gives a test the help collection on top of the dialogs' base fixture. The base is set up first
// and torn down last, so the help is reset while what the base provides still exists.
class HelpFixture : public SystemDialogFixture
{
protected:
    void SetUp() override
    {
        SystemDialogFixture::SetUp();
        collection = testsupport::copyHelpCollection();
        Help::setFile(collection);
    }
    void TearDown() override
    {
        testsupport::resetHelp();
        SystemDialogFixture::TearDown();
    }
    // The page that the context Help::OptionsAndCharges must lead to, also expected behind the
    // options dialog's help button.
    QString optionsPage() const { return QStringLiteral("options.html"); }

    // Path of the collection file Help is set to; some tests open a second engine of their own on
    // it.
    QString collection;
};

TEST_F(HelpFixture, EveryPageSectionKeywordAndContextOfTheProjectResolvesInTheCollection)
{
    const Project project = readProject(testsupport::helpProjectFile());
    // Without this a project read as empty would pass, as the loops below would have nothing to
    // check.
    ASSERT_FALSE(project.keywords.isEmpty());
    QHelpEngineCore engine(collection);
    // Has to come before setupData(), which opens the collection, so that the check can't change
    // the file it reads.
    engine.setReadOnly(true);
    ASSERT_TRUE(engine.setupData());
    // value(0) gives an empty string when no documentation is registered, where first() would be
    // invalid; the next line turns that into a clear failure.
    const QString ns = engine.registeredDocumentations().value(0);
    ASSERT_FALSE(ns.isEmpty());
    const auto url = [&ns](const QString &ref) { return QUrl(QStringLiteral("qthelp://%1/doc/%2").arg(ns, ref)); };

    for (const QString &file : project.files)
        EXPECT_FALSE(engine.fileData(url(file)).isEmpty()) << file.toStdString();

    // A link counts as reached when its page has data and, if the project's ref names an anchor,
    // the page holds that id. For "options.html#options" the bytes must contain id="options" in
    // just this spelling, with double quotes. The anchor comes from the project, not from the link
    // the engine returned.
    const auto reaches = [&](const QUrl &link, const QString &ref) {
        const QByteArray page = engine.fileData(link);
        if (page.isEmpty())
            return false;
        const QString anchor = QUrl(ref).fragment();
        return anchor.isEmpty() || page.contains(QStringLiteral("id=\"%1\"").arg(anchor).toUtf8());
    };
    for (const QString &ref : project.sectionRefs)
        EXPECT_TRUE(reaches(url(ref), ref)) << ref.toStdString();
    for (const Keyword &k : project.keywords) {
        // Several topics may share a keyword's name, so one hit is enough here and the first is
        // followed.
        const QList<QHelpLink> byName = engine.documentsForKeyword(k.name);
        ASSERT_FALSE(byName.isEmpty()) << k.name.toStdString();
        EXPECT_TRUE(reaches(byName.first().url, k.ref)) << k.name.toStdString();
        if (k.id.isEmpty())
            continue;
        const QList<QHelpLink> byId = engine.documentsForIdentifier(k.id);
        // An id must belong to exactly one topic, since a program asking by id needs one answer; a
        // duplicate in the project would give 2 here.
        ASSERT_EQ(byId.size(), 1) << k.id.toStdString();
        EXPECT_TRUE(reaches(byId.first().url, k.ref)) << k.id.toStdString();
    }
    // Ties the number used in the code to the project: the context id must exist there and lead to
    // the options page.
    const QList<QHelpLink> context = engine.documentsForIdentifier(Help::contextId(Help::OptionsAndCharges));
    ASSERT_EQ(context.size(), 1);
    EXPECT_EQ(context.first().url.fileName().toStdString(), optionsPage().toStdString());
}

// The object name of a menu or toolbar action doubles as the keyword id in the help project. A new
// command with one of these prefixes therefore fails here until the project has a keyword with
// that id.
TEST_F(HelpFixture, EveryMenuCommandAndToolbarButtonHasItsKeyword)
{
    loggedIn(QStringLiteral("管理员"));
    QHelpEngineCore engine(collection);
    engine.setReadOnly(true);
    ASSERT_TRUE(engine.setupData());
    int named = 0;
    for (QAction *a : main->findChildren<QAction *>()) {
        const QString name = a->objectName();
        if (!name.startsWith(QLatin1String("mnu")) && !name.startsWith(QLatin1String("tbrButton")))
            continue;
        ++named;
        EXPECT_FALSE(engine.documentsForIdentifier(name).isEmpty()) << name.toStdString();
    }
    // Guards the filter above: if the naming prefixes changed, the loop would check nothing and
    // still pass. The count needs to stay above 60.
    EXPECT_GT(named, 60);
}

TEST_F(HelpFixture, TopicsOpenTheContentsAndSearchTheEmptyFocusedKeywordBox)
{
    loggedIn(QStringLiteral("李四"));
    main->menuItem(QStringLiteral("mnuTopic"))->trigger();
    HelpWindow *w = Help::window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), main.get());
    EXPECT_EQ(w->tabs()->currentIndex(), 0);
    EXPECT_EQ(w->currentPage().fileName().toStdString(), QString(QStringLiteral("index.html")).toStdString());
    EXPECT_TRUE(w->browser()->toPlainText().contains(QStringLiteral("使用说明")));

    // Leaves text in the index box so that the search command below can be seen to clear it.
    testsupport::commitText(w->indexBox(), QStringLiteral("收费"));
    main->menuItem(QStringLiteral("mnuHlpSerch"))->trigger();
    EXPECT_EQ(Help::window(), w) << "one help window at a time";
    EXPECT_EQ(w->tabs()->currentWidget()->objectName(), QStringLiteral("helpIndexPage"));
    EXPECT_TRUE(w->indexBox()->text().isEmpty());
    EXPECT_EQ(w->focusWidget(), w->indexBox());

    clickTab(w->tabs(), 2);
    EXPECT_EQ(w->focusWidget(), w->searchBox());
    QTest::keyClick(w->searchBox(), Qt::Key_Escape);
    // The closed window is deleted later, not at once. Deferred deletions wait for the event loop,
    // so they are carried out here before asking whether the window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Help::window(), nullptr) << "Esc closes the help window";
}

// The help is first opened from the main window, then asked for from the dialog: the same window
// must move to the dialog as its new parent, and go when the dialog is destroyed at the end of the
// inner block.
TEST_F(HelpFixture, OptionsDialogHelpOpensTheOptionsPageOwnedByTheDialog)
{
    loggedIn(QStringLiteral("管理员"));
    main->menuItem(QStringLiteral("mnuTopic"))->trigger();
    HelpWindow *w = Help::window();
    ASSERT_NE(w, nullptr);
    ScriptedSeams seams;
    {
        fSetting dialog;
        dialog.cmdHelp->click();
        ASSERT_EQ(Help::window(), w);
        EXPECT_EQ(w->parentWidget(), &dialog) << "usable beside the modal dialog";
        EXPECT_EQ(w->currentPage().fileName().toStdString(), QString(optionsPage()).toStdString());
        // A recorded message would mean that the help reported a problem instead of just opening.
        EXPECT_TRUE(seams.messages.isEmpty());
    }
    EXPECT_EQ(Help::window(), nullptr) << "closes with its owner";
}

// Where a topic opened: its page, its part of the page, and the window the help window belongs to.
struct Opened
{
    QString page;
    QString section;
    QWidget *owner = nullptr;
};

// Takes a snapshot of the help window for comparing later. With no help window the result is
// empty, with a null owner, so a topic that failed to open shows up as an empty page name. The
// owner may be gone by the time it is compared, so use it as an address only.
Opened openedNow()
{
    HelpWindow *w = Help::window();
    if (!w)
        return {};
    return { w->currentPage().fileName(), w->currentPage().fragment(), w->parentWidget() };
}

// Counts the events of one type that reach a widget.
class EventCounter : public QObject
{
public:
    // The count belongs to the caller and must outlive this object. Counting starts here, so
    // events sent earlier are not included.
    EventCounter(QObject *watched, QEvent::Type type, int *count) : m_type(type), m_count(count)
    {
        watched->installEventFilter(this);
    }

protected:
    // Returning false passes the event on, so the watched widget behaves as it would without the
    // counter.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++*m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int *m_count;
};

// F1 pressed in a text box of the window under test.
Opened pressF1In(QWidget *focus)
{
    QTest::keyClick(focus, Qt::Key_F1);
    return openedNow();
}

TEST_F(HelpFixture, F1OpensTheTopicOfTheWindowItIsPressedIn)
{
    loggedIn(QStringLiteral("管理员"));
    main->show();
    ScriptedSeams seams;

    // The main window with no data window open: the contents, owned by the main window.
    Opened at = pressF1In(main->mdiArea());
    EXPECT_EQ(at.page.toStdString(), "index.html");
    EXPECT_EQ(at.owner, main.get());
    // Removes the window so that the next F1 has to open a new one and choose its owner afresh.
    delete Help::window();

    // A data window in the main window: it has no context of its own, so the contents, owned by the main window.
    auto *data = new QWidget;
    auto *box = new QLineEdit(data);
    Commands::showChild(data);
    at = pressF1In(box);
    EXPECT_EQ(at.page.toStdString(), "index.html");
    EXPECT_EQ(at.owner, main.get());

    // The options dialog, modal: context 1 at its own part, owned by the dialog so that it stays usable.
    Opened inOptions;
    // Has to be set up before exec(), which doesn't return until the dialog closes. The callback
    // runs inside the dialog's own event loop, presses F1 there and ends it with reject().
    whenShown<fSetting>([&](fSetting *dialog) {
        inOptions = pressF1In(dialog->findChild<QLineEdit *>());
        EXPECT_EQ(inOptions.owner, dialog);
        dialog->reject();
    });
    {
        fSetting dialog(main.get());
        dialog.exec();
    }
    // Filled in by the callback; had that never run, the page would still be empty and fail here.
    EXPECT_EQ(inOptions.page.toStdString(), "options.html");
    EXPECT_EQ(inOptions.section.toStdString(), "options");

    // A message box: the contents, beside the box.
    seams.answers.clear();
    // With no handler set, MsgBox shows a real message box for F1 to be pressed in. The scripted
    // handler is put back right after, so that messages in the later steps are recorded again.
    Seams::setHandler(nullptr);
    Opened inBox;
    whenShown<QMessageBox>([&](QMessageBox *message) {
        inBox = pressF1In(message->buttons().first());
        EXPECT_EQ(inBox.owner, message);
        // Closes the box, without which the MsgBox call below would not return.
        QTest::mouseClick(message->buttons().first(), Qt::LeftButton);
    });
    Seams::MsgBox(QStringLiteral("提示"));
    Seams::setHandler(&seams);
    EXPECT_EQ(inBox.page.toStdString(), "index.html");

    // An open menu of the main window: the menu closes and the window behind it gives the topic.
    QMenu *systemMenu = main->menuBar()->findChild<QMenu *>(QStringLiteral("mnuSystem"));
    ASSERT_NE(systemMenu, nullptr);
    QMenuBar *bar = main->menuBar();
    // Opens the menu by a click on its title, whose rectangle the menu bar gives in its own
    // coordinates, so that the menu is a real popup holding the keyboard.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(systemMenu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemMenu->isVisible(); }));
    at = pressF1In(systemMenu);
    EXPECT_FALSE(systemMenu->isVisible());
    EXPECT_EQ(at.page.toStdString(), "index.html");
    EXPECT_EQ(at.owner, main.get());

    // The help window itself: back to its contents.
    HelpWindow *help = Help::window();
    ASSERT_NE(help, nullptr);
    // Moves off the contents first, or the return to them could not be seen. The address is the
    // home page's with its file name exchanged, which keeps the namespace and folder.
    help->showPage(
        QUrl(help->homePage().toString().replace(QStringLiteral("index.html"), QStringLiteral("admin.html"))));
    ASSERT_EQ(help->currentPage().fileName(), QStringLiteral("admin.html"));
    at = pressF1In(help->searchBox());
    EXPECT_EQ(at.page.toStdString(), "index.html");
    EXPECT_EQ(Help::window(), help);
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join('|').toStdString();
}

// Only plain F1 opens the help: with Shift held, no help window may appear.
TEST_F(HelpFixture, ShiftF1IsLeftToTheWindows)
{
    loggedIn(QStringLiteral("管理员"));
    QTest::keyClick(main->mdiArea(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(Help::window(), nullptr);
}

// A held-down F1: the keyboard sends the press, then repeated presses (each after a repeated release) until the key
// comes up, each to whichever widget has the keyboard by then, the help window's once it is up. The help opens
// once, at the topic of the window F1 was pressed in; the repeats neither open it again nor take it to its
// contents.
TEST_F(HelpFixture, AHeldDownF1OpensTheHelpOnce)
{
    loggedIn(QStringLiteral("管理员"));
    main->show();
    ScriptedSeams seams;
    fSetting dialog(main.get());
    dialog.show();
    // Until a window is active there is no focus widget, and keyEvent below would have nothing to
    // send to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto *box = dialog.findChild<QLineEdit *>();
    ASSERT_NE(box, nullptr);
    box->setFocus();
    int shown = 0;
    // Builds the event by hand to set its auto-repeat flag. The receiver is looked up at each
    // call, so the keys follow the focus from the dialog to the help window as a real keyboard's
    // would.
    const auto keyEvent = [](QEvent::Type type, bool repeat) {
        QKeyEvent key(type, Qt::Key_F1, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(QApplication::focusWidget(), &key);
    };

    keyEvent(QEvent::KeyPress, false);
    HelpWindow *help = Help::window();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(help)) << "the keys that follow go to the help window";
    // Installed after the first showing, so the expected count is 0: any event counted is a second
    // showing.
    EventCounter showCounter(help, QEvent::Show, &shown);
    // Ten rounds of repeated release and press, with events processed in between so that anything
    // a repeat sets off happens before the checks.
    for (int i = 0; i < 10; ++i) {
        keyEvent(QEvent::KeyRelease, true);
        keyEvent(QEvent::KeyPress, true);
        QCoreApplication::processEvents();
    }
    keyEvent(QEvent::KeyRelease, false);
    EXPECT_EQ(Help::window(), help);
    const Opened at = openedNow();
    EXPECT_EQ(at.page.toStdString(), "options.html");
    EXPECT_EQ(at.section.toStdString(), "options");
    EXPECT_EQ(at.owner, &dialog);
    EXPECT_EQ(shown, 0) << "the help was shown again";
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join('|').toStdString();
    help->close();
}

TEST_F(HelpFixture, TheHelpWindowIsAWindowToAccessibilityTools)
{
    loggedIn(QStringLiteral("管理员"));
    HelpWindow *w = Help::showContents(main.get());
    ASSERT_NE(w, nullptr);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Window);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Ostrivan 帮助"));
    // The window has the main window as its parent, and a widget with a parent is a separate
    // window only if its flags say so.
    EXPECT_TRUE(w->isWindow());
}

// The hits for the two words with a plain space between them are the yardstick; the other blanks
// must give the same pages in the same order, both through search() and typed into the box.
TEST_F(HelpFixture, TheFullTextSearchSplitsWordsAtAnyBlank)
{
    loggedIn(QStringLiteral("管理员"));
    HelpWindow *w = Help::showContents(main.get());
    ASSERT_NE(w, nullptr);
    QStringList expected;
    for (const HelpWindow::Hit &hit : w->search(QStringLiteral("月租 滞纳金")))
        expected << hit.url.fileName();
    ASSERT_FALSE(expected.isEmpty());
    // Two words must find fewer pages than the first alone. If the second word were ignored, the
    // cases below could agree without any splitting.
    ASSERT_LT(expected.size(), w->search(QStringLiteral("月租")).size()) << "both words must narrow the search";
    struct Case
    {
        const char *what;
        QString query;
    };
    const Case cases[] = {
        { "full-width blank", QStringLiteral("月租\u3000滞纳金") },
        { "several blanks around", QStringLiteral("\u3000 月租 \u3000\t滞纳金\u3000") },
        { "tab", QStringLiteral("月租\t滞纳金") },
        { "no-break space", QStringLiteral("月租\u00a0滞纳金") },
    };
    clickTab(w->tabs(), 2);
    for (const Case &c : cases) {
        QStringList found;
        for (const HelpWindow::Hit &hit : w->search(c.query))
            found << hit.url.fileName();
        EXPECT_EQ(found, expected) << c.what;
        // Typed as an input method commits it, then Enter.
        w->searchBox()->clear();
        testsupport::commitText(w->searchBox(), c.query);
        QTest::keyClick(w->searchBox(), Qt::Key_Return);
        EXPECT_EQ(w->searchResults()->count(), expected.size()) << c.what;
    }
}

// The counter's input methods type letters and digits full width; the search finds what the half-width text finds.
TEST_F(HelpFixture, FullWidthLettersAndDigitsFindWhatHalfWidthOnesFind)
{
    loggedIn(QStringLiteral("管理员"));
    HelpWindow *w = Help::showContents(main.get());
    ASSERT_NE(w, nullptr);
    struct Case
    {
        QString fullWidth;
        QString halfWidth;
    };
    // Some pairs differ in letter case as well as width, such as "ｆ４" and "F4", and the last has a
    // full-width blank between its words, so folding and splitting are tested together.
    const Case cases[] = {
        { QStringLiteral("Ｆ４"), QStringLiteral("F4") },
        { QStringLiteral("ｆ４"), QStringLiteral("F4") },
        { QStringLiteral("５７９"), QStringLiteral("579") },
        { QStringLiteral("ＰＤＦ"), QStringLiteral("PDF") },
        { QStringLiteral("ｘｌｓｘ　ＣＳＶ"), QStringLiteral("xlsx csv") },
    };
    clickTab(w->tabs(), 2);
    for (const Case &c : cases) {
        QStringList expected;
        for (const HelpWindow::Hit &hit : w->search(c.halfWidth))
            expected << hit.url.fileName();
        ASSERT_FALSE(expected.isEmpty()) << c.halfWidth.toStdString();
        w->searchBox()->clear();
        testsupport::commitText(w->searchBox(), c.fullWidth);
        QTest::keyClick(w->searchBox(), Qt::Key_Return);
        QStringList found;
        // Each result row carries its page's address under Qt::UserRole; reading it back checks
        // the list the user sees, not just the search behind it.
        for (int i = 0; i < w->searchResults()->count(); ++i)
            found << w->searchResults()->item(i)->data(Qt::UserRole).toUrl().fileName();
        EXPECT_EQ(found, expected) << c.fullWidth.toStdString();
    }
    // A snippet shows the page as written, around the place found.
    const QList<HelpWindow::Hit> hits = w->search(QStringLiteral("Ｆ４"));
    ASSERT_FALSE(hits.isEmpty());
    EXPECT_TRUE(hits.first().snippet.contains(QStringLiteral("F4"))) << hits.first().snippet.toStdString();
}

// The index reads what is typed as the search does: full-width letters, digits and signs list the keywords their
// half-width forms list, either way round, and Enter opens the same topic.
TEST_F(HelpFixture, TheIndexReadsFullWidthLettersAndDigitsAsTheSearchDoes)
{
    loggedIn(QStringLiteral("管理员"));
    HelpWindow *w = Help::showIndex(main.get());
    ASSERT_NE(w, nullptr);
    QHelpIndexWidget *index = w->engine()->indexWidget();
    // The keyword list is built in the background; typing before it has rows would filter an empty
    // list.
    ASSERT_TRUE(settle([index] { return index->model() && index->model()->rowCount() > 0; }));
    // Replaces the box's text as a user would, by selecting all and typing over it, and returns
    // the keywords still visible. Empty text needs the Delete key to remove the selection.
    const auto listed = [&](const QString &typed) {
        QTest::keyClick(w->indexBox(), Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty())
            QTest::keyClick(w->indexBox(), Qt::Key_Delete);
        else
            testsupport::commitText(w->indexBox(), typed);
        EXPECT_EQ(w->indexBox()->text(), typed);
        QStringList shown;
        // Filtering hides rows in the view and leaves the model whole, so hidden rows are skipped
        // here and rowCount() stays the number of all keywords.
        for (int row = 0; row < index->model()->rowCount(); ++row)
            if (!index->isRowHidden(row))
                shown << index->model()->index(row, 0).data().toString();
        return shown;
    };
    const auto opened = [&] {
        QTest::keyClick(w->indexBox(), Qt::Key_Return);
        return w->currentPage().fileName();
    };
    struct Case
    {
        QString fullWidth;
        QString halfWidth;
        QString keyword; // one of those listed
    };
    // The pairs also cover letter case, as "ＥＸＣＥＬ" with "excel", and matches inside a keyword:
    // "pdf" must list "打印到 PDF 文件", where it stands in the middle.
    const Case cases[] = {
        { QStringLiteral("Ｆ１"), QStringLiteral("F1"), QStringLiteral("F1 帮助") },
        { QStringLiteral("ｆ５"), QStringLiteral("F5"), QStringLiteral("F5 清空") },
        { QStringLiteral("ＥＸＣＥＬ"), QStringLiteral("excel"), QStringLiteral("Excel") },
        { QStringLiteral("ＰＤＦ"), QStringLiteral("pdf"), QStringLiteral("打印到 PDF 文件") },
        { QStringLiteral("ａｌｔ＋"), QStringLiteral("Alt+"), QStringLiteral("Alt+空格") },
        // The keywords themselves hold full-width signs: typed half width, they are found as well.
        { QStringLiteral("工具栏按钮：收费"), QStringLiteral("工具栏按钮:收费"), QStringLiteral("工具栏按钮：收费") },
    };
    // The half-width form goes first and sets the expected list and page; the full-width form must
    // then reproduce both.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.halfWidth.toStdString());
        const QStringList half = listed(c.halfWidth);
        EXPECT_TRUE(half.contains(c.keyword)) << half.join('|').toStdString();
        const QString halfPage = opened();
        EXPECT_FALSE(halfPage.isEmpty());
        EXPECT_EQ(listed(c.fullWidth), half);
        EXPECT_EQ(opened(), halfPage);
    }
    // Nothing that reads as no keyword lists nothing; emptied, the box lists every keyword again.
    EXPECT_TRUE(listed(QStringLiteral("ＸＹＺ没有")).isEmpty());
    EXPECT_EQ(listed(QString()).size(), index->model()->rowCount());
}

TEST_F(HelpFixture, AMissingHelpFileIsToldInChinese)
{
    loggedIn(QStringLiteral("管理员"));
    const QString folder = testsupport::newTempDir();
    struct Case
    {
        const char *what;
        QString collection;
    };
    // Copies the collection file alone, without the documentation it refers to, so it can be
    // opened but has no pages to show.
    QFile::copy(collection, folder + QStringLiteral("/Qarn.qhc"));
    const QList<Case> cases {
        { "no collection", testsupport::newTempDir() + QStringLiteral("/Qarn.qhc") },
        { "collection without its documentation", folder + QStringLiteral("/Qarn.qhc") },
    };
    for (const Case &c : cases) {
        Help::setFile(c.collection);
        // Made anew for each case, so the messages counted below are this case's own.
        ScriptedSeams seams;
        main->menuItem(QStringLiteral("mnuTopic"))->trigger();
        main->menuItem(QStringLiteral("mnuHlpSerch"))->trigger();
        fSetting dialog;
        dialog.cmdHelp->click();
        EXPECT_EQ(Help::window(), nullptr) << c.what;
        // One message for each of the three ways of asking: the contents command, the search
        // command and the dialog's help button.
        ASSERT_EQ(seams.messages.size(), 3) << c.what;
        for (const Seams::MessageRequest &m : seams.messages) {
            EXPECT_EQ(m.prompt, Help::missingMessage(c.collection)) << c.what;
            EXPECT_EQ(m.icon, Seams::Exclamation);
        }
        EXPECT_TRUE(seams.messages.first().prompt.startsWith(QStringLiteral("找不到帮助文件")));
    }
    EXPECT_FALSE(QFileInfo::exists(cases.first().collection)) << "the engine must not create an empty collection";
}

TEST_F(HelpFixture, KeywordIndexSearchAndHistoryLeadToTheTopics)
{
    loggedIn(QStringLiteral("管理员"));
    HelpWindow *w = Help::showIndex(main.get());
    ASSERT_NE(w, nullptr);
    QHelpIndexWidget *index = w->engine()->indexWidget();
    ASSERT_TRUE(settle([index] { return index->model() && index->model()->rowCount() > 0; }));

    testsupport::commitText(w->indexBox(), QStringLiteral("收费录入"));
    // The index selects its match after the typing; Enter pressed before that would have no
    // keyword to open.
    ASSERT_TRUE(settle([index] { return index->currentIndex().isValid(); }));
    QTest::keyClick(w->indexBox(), Qt::Key_Return);
    EXPECT_EQ(w->currentPage().fileName().toStdString(), QString(QStringLiteral("payment.html")).toStdString());

    clickTab(w->tabs(), 2);
    testsupport::commitText(w->searchBox(), QStringLiteral("启用"));
    QTest::keyClick(w->searchBox(), Qt::Key_Return);
    ASSERT_GT(w->searchResults()->count(), 0);
    QStringList found;
    for (const HelpWindow::Hit &hit : w->search(QStringLiteral("启用")))
        found << hit.url.fileName();
    EXPECT_TRUE(found.contains(QStringLiteral("start.html")));
    EXPECT_TRUE(w->search(QStringLiteral("没有这样的文字XYZ")).isEmpty());
    w->searchResults()->setCurrentRow(0);
    QTest::keyClick(w->searchResults(), Qt::Key_Return);
    const QUrl found1 = w->currentPage();
    // The hit must be another page than the one opened from the index, or going back and forward
    // below would prove nothing.
    EXPECT_NE(found1.fileName(), QStringLiteral("payment.html"));

    ASSERT_TRUE(w->backAction()->isEnabled());
    clickToolButton(w, w->backAction());
    EXPECT_EQ(w->currentPage().fileName().toStdString(), QString(QStringLiteral("payment.html")).toStdString());
    ASSERT_TRUE(w->forwardAction()->isEnabled());
    clickToolButton(w, w->forwardAction());
    // Compares the whole address, not just the file name, so the part of the page must come back
    // as well.
    EXPECT_EQ(w->currentPage(), found1);
}

TEST_F(HelpFixture, ATopicPrintsToAFileWithoutAPrinter)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed: printing would ask the print dialog";
    loggedIn(QStringLiteral("管理员"));
    HelpWindow *w = Help::showContext(main.get(), Help::OptionsAndCharges);
    ASSERT_NE(w, nullptr);
    ScriptedSeams seams;
    // Proposed where every save is: here, the program's folder not writable, where the last export went; the next
    // save is proposed where the topic went.
    setExecutableFolderForTests(testsupport::newTempDir(), false);
    const QString exported = testsupport::newTempDir();
    rememberExportFolder(exported + QStringLiteral("/日志.xlsx"));
    const QString folder = testsupport::newTempDir();
    // Given without an extension; the text is read from "topic.pdf" below, so printing has to add
    // the ending itself.
    const QString pdf = folder + QStringLiteral("/topic");
    seams.files << pdf;
    ASSERT_TRUE(w->printTopic());
    ASSERT_EQ(seams.fileRequests.size(), 1);
    // Compared as QDir, so that two spellings of the same folder count as equal.
    EXPECT_EQ(QDir(seams.fileRequests[0].directory), QDir(exported));
    EXPECT_EQ(QDir(exportFolder()), QDir(folder));
    // Both settings outlast this test, so they are put back before other tests use them.
    setExecutableFolderForTests(QString(), false);
    rememberExportFolder(QString());
    QProcess text;
    // The "-" makes pdftotext write to its standard output. The tool must be installed, or
    // waitForFinished() fails the test.
    text.start(QStringLiteral("pdftotext"), { pdf + QStringLiteral(".pdf"), QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished());
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("PayNumStart")));
}

// A topic printed to a PDF file never writes over a file another workstation has open as its data file (kardu at its
// login, the checker), whatever it is called: the file stays as it was, and the message says why, as the other prints
// to a PDF file say it.
class HelpPrintOverHeldFileTest : public HelpFixture, public ::testing::WithParamInterface<testsupport::Holder>
{
};

TEST_P(HelpPrintOverHeldFileTest, AFileOpenElsewhereAsADataFileIsNotWrittenOverAndTheMessageSaysWhy)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed: printing would ask the print dialog";
    loggedIn(QStringLiteral("管理员"));
    HelpWindow *w = Help::showContext(main.get(), Help::OptionsAndCharges);
    ASSERT_NE(w, nullptr);
    // A real data file under a PDF's name, so that neither its name nor its ending can give away
    // what it is.
    const QString path = testsupport::makeTestDataFile(false, QStringLiteral("topic.pdf"));
    // The holder must keep the file open until the print has been tried; it is told to finish at
    // the end, and its exit code 0 shows that it ran without trouble.
    const auto holder = testsupport::holdOpen(GetParam(), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    ScriptedSeams seams;
    seams.files << path;
    QAction *print = nullptr;
    // The print action is picked by its visible text, so a changed label must be changed here too.
    for (QAction *a : w->findChild<QToolBar *>()->actions())
        if (a->text() == QStringLiteral("打印(&P)"))
            print = a;
    ASSERT_NE(print, nullptr);
    clickToolButton(w, print);
    EXPECT_EQ(seams.prompts(),
        QStringList { QStringLiteral("不能写入文件 ") + QDir::toNativeSeparators(path)
            + QStringLiteral("（该文件正被本系统的程序作为数据文件打开），本主题没有打印。") });
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    // Nothing else may be left in the folder, neither a temporary file nor a PDF under another
    // name.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList { "topic.pdf" });
    EXPECT_EQ(holder->finish(), 0) << holder->output().toStdString();
}

// The parameter's name becomes part of the test's name, so it may hold only characters allowed
// there, and no two holders may share one.
INSTANTIATE_TEST_SUITE_P(SecondWorkstation, HelpPrintOverHeldFileTest, ::testing::ValuesIn(testsupport::kOpenHolders),
    [](const ::testing::TestParamInfo<testsupport::Holder> &info) { return std::string(info.param.name); });

// The check the build runs before compiling the help: a broken link stops it.
TEST(HelpLinkCheck, RefusesLinksToPagesPicturesAndAnchorsThatAreNotThere)
{
    struct Case
    {
        const char *what;
        QString page;
        QString extraFile; // listed in the project but absent
        bool passes;
    };
    // The page for the passing case uses each kind of link checked here: a page with an anchor,
    // and a picture. The other cases break one thing at a time.
    const QString good = QStringLiteral(
        "<html><body><h1 id=\"top\">目录</h1><a href=\"b.html#part\">b</a><img src=\"images/p.png\"></body></html>");
    const QList<Case> cases {
        { "all present", good, QString(), true },
        { "page missing", QStringLiteral("<a href=\"gone.html\">x</a>"), QString(), false },
        { "picture missing", QStringLiteral("<img src=\"images/gone.png\">"), QString(), false },
        { "anchor missing", QStringLiteral("<a href=\"b.html#nowhere\">x</a>"), QString(), false },
        { "page not in the project", QStringLiteral("<a href=\"unlisted.html\">x</a>"), QString(), false },
        { "listed file missing", good, QStringLiteral("lost.html"), false },
        { "link out of the help", QStringLiteral("<a href=\"http://example.com/\">x</a>"), QString(), false },
    };
    for (const Case &c : cases) {
        // A new folder for each case, so no file from an earlier one can satisfy a link.
        const QString dir = testsupport::newTempDir();
        QDir().mkpath(dir + QStringLiteral("/images"));
        const auto write = [&dir](const QString &name, const QString &text) {
            QFile f(dir + QLatin1Char('/') + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
        };
        write(QStringLiteral("a.html"), c.page);
        write(QStringLiteral("b.html"), QStringLiteral("<p id=\"part\">b</p>"));
        // Exists on disk but is not listed in the project, so the case linking to it can fail only
        // for not being listed.
        write(QStringLiteral("unlisted.html"), QStringLiteral("<p>x</p>"));
        write(QStringLiteral("images/p.png"), QStringLiteral("png"));
        QString files = QStringLiteral("<file>a.html</file><file>b.html</file><file>images/p.png</file>");
        // Listed in the project but never written, the reverse of unlisted.html.
        if (!c.extraFile.isEmpty())
            files += QStringLiteral("<file>%1</file>").arg(c.extraFile);
        write(QStringLiteral("t.qhp"),
            QStringLiteral("<QtHelpProject version=\"1.0\"><filterSection><toc><section title=\"a\" ref=\"a.html\"/>"
                           "</toc><keywords><keyword name=\"b\" id=\"b\" ref=\"b.html#part\"/></keywords>"
                           "<files>%1</files></filterSection></QtHelpProject>")
                .arg(files));
        QProcess check;
        // Runs the check as a CMake script. The -D definition has to stand before -P, or the
        // script would not see the project's path.
        check.start(QStringLiteral(OSTRIVAN_CMAKE),
            { QStringLiteral("-DHELP_PROJECT=") + dir + QStringLiteral("/t.qhp"), QStringLiteral("-P"),
                QStringLiteral(OSTRIVAN_HELP_CHECK) });
        ASSERT_TRUE(check.waitForFinished()) << c.what;
        EXPECT_EQ(check.exitCode() == 0, c.passes) << c.what << "\n" << check.readAllStandardError().toStdString();
    }
}

} // namespace
