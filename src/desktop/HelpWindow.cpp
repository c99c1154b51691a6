/*
 * Runs a help window over a compiled help collection: contents tree, keyword index and text search
 * on one side, the topic on the other. open() has to succeed before anything is shown, because it
 * creates the engine, the browser and the tabs that the other methods use. The tree, the index,
 * the search results and the identifier lookup all end in showPage(), which sets the browser's
 * source; the browser then fetches the page's data from the engine through loadResource(). Each
 * change of source, back and forward included, also moves the selection in the contents tree.
 */
#include "HelpWindow.h"

#include "core/Paths.h"
#include "report/PdfFile.h"

#include "core/Seams.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QPdfWriter>
#include <QHelpLink>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Item data role under which a search result carries the address of its page: runSearch() writes
// it, activating the item reads it.
constexpr int UrlRole = Qt::UserRole;

QString pageTitle(const QTextDocument &doc, const QUrl &url)
{
    // A page without a title goes by its file name: one at .../doc/index.html is listed as
    // "index.html".
    const QString title = doc.metaInformation(QTextDocument::DocumentTitle);
    return title.isEmpty() ? url.fileName() : title;
}

QString snippetAround(const QString &text, int at, int length)
{
    // Takes up to 20 characters before the hit and length + 20 from its start, more after it when
    // the hit is near the beginning. With at = 50 and length = 2, from is 30 and the 42 characters
    // 30 to 71 are cut; with at = 5, from is 0 and no leading ellipsis is added. Blanks are
    // collapsed only after the cut, since at counts characters of the raw text.
    const int from = qMax(0, at - 20);
    QString s = text.mid(from, length + 40).simplified();
    if (from > 0)
        s.prepend(QStringLiteral("…"));
    if (from + length + 40 < text.size())
        s.append(QStringLiteral("…"));
    return s;
}

// The counter's input methods type letters and digits full width as readily as half width ("Ｆ４" for "F4"): both
// sides of a search are read with the full-width forms of U+FF01..U+FF5E as their ASCII letters, digits and signs.
// One character stays one character, so a place found in the folded text is the same place in the page.
QString foldWidth(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded) {
        const char16_t u = c.unicode();
        // U+FF21 (full-width A) less 0xFEE0 is 0x41, "A". The full-width blank U+3000 lies outside
        // this range and passes unchanged.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
    }
    return folded;
}

// The index lists the keywords that hold what was typed, both read as the search tab reads them (foldWidth, letter
// case aside): "Ｆ１" lists what "F1" lists, and "工具栏按钮:" what "工具栏按钮：" lists. The list is the engine's own,
// so the keywords it does not list are hidden, not taken out; the one chosen is the first that begins with what
// was typed, or is it.
void filterIndex(QHelpIndexWidget *list, const QString &typed)
{
    const QString wanted = foldWidth(typed);
    const QAbstractItemModel *model = list->model();
    if (!model)
        return;
    // Three grades of match, each holding the first row that earned it, or -1. Typing "F1" over
    // the rows "Press F1", "F10", "F1" gives first = 0, good = 1, perfect = 2, and row 2 is
    // chosen; a keyword that merely contains the text is the last resort.
    int first = -1, good = -1, perfect = -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString keyword = foldWidth(model->index(row, 0).data().toString());
        const bool shown = keyword.contains(wanted, Qt::CaseInsensitive);
        list->setRowHidden(row, !shown);
        if (!shown)
            continue;
        if (first < 0)
            first = row;
        if (good < 0 && keyword.startsWith(wanted, Qt::CaseInsensitive))
            good = row;
        if (perfect < 0 && keyword.compare(wanted, Qt::CaseInsensitive) == 0)
            perfect = row;
    }
    // Empty text is contained in every keyword, so all rows are visible again by now. Stopping
    // here keeps the current row; otherwise the first row would count as a prefix match and be
    // selected.
    if (wanted.isEmpty())
        return;
    const int chosen = perfect >= 0 ? perfect : good >= 0 ? good : first;
    // Without a match the invalid index clears the current row, so that Enter does not act on a
    // keyword that has just been hidden.
    list->setCurrentIndex(chosen >= 0 ? model->index(chosen, 0) : QModelIndex());
}

} // namespace

HelpBrowser::HelpBrowser(QHelpEngine *engine, QWidget *parent) : QTextBrowser(parent), m_engine(engine) { }

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    // Qt's own loader does not know the qthelp scheme, so pages and whatever they embed are
    // answered from the engine here; other addresses take the usual way.
    if (name.scheme() == QLatin1String("qthelp"))
        return m_engine->fileData(name);
    return QTextBrowser::loadResource(type, name);
}

HelpWindow::HelpWindow(QWidget *owner) : QMainWindow(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing destroys the window together with the engine and browser parented to it, so a plain
    // pointer to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ostrivan 帮助"));
    resize(960, 680);
}

bool HelpWindow::open(const QString &collection)
{
    // The engine would create an empty collection where none exists: a missing file is told apart first.
    if (collection.isEmpty() || !QFileInfo(collection).isFile())
        return false;
    // From here on a false return leaves the engine in place but no browser or tabs, so a window
    // whose open() failed cannot show topics.
    m_collection = collection;
    m_engine = new QHelpEngine(collection, this);
    // Both switches come before setupData(), which opens the collection according to them.
    m_engine->setReadOnly(true);
    m_engine->setUsesFilterEngine(true);
    if (!m_engine->setupData())
        return false;
    const QStringList docs = m_engine->registeredDocumentations();
    if (docs.isEmpty())
        return false;
    // The collection only records where its documentation files are. One that has gone missing
    // would still be registered, yet have no pages to give, so a single absent file makes open()
    // fail.
    for (const QString &ns : docs)
        if (!QFileInfo(m_engine->documentationFileName(ns)).isFile())
            return false;

    m_browser = new HelpBrowser(m_engine, this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    // Qt counts every scheme except file and qrc as external. With this switched on, a click on a
    // qthelp link would be handed to the desktop instead of loading the next topic here.
    m_browser->setOpenExternalLinks(false);

    auto *bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("后退(&B)"));
    m_back->setShortcut(QKeySequence::Back);
    m_back->setEnabled(false);
    m_forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("前进(&F)"));
    m_forward->setShortcut(QKeySequence::Forward);
    m_forward->setEnabled(false);
    QAction *home = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("目录(&C)"));
    QAction *print = bar->addAction(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("打印(&P)"));
    print->setShortcut(QKeySequence::Print);
    // The browser keeps the history itself. Its availability signals enable and disable the two
    // actions, which start disabled because no page has been visited yet.
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(home, &QAction::triggered, this, &HelpWindow::showContents);
    connect(print, &QAction::triggered, this, &HelpWindow::printTopic);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("helpTabs"));
    // The order of these calls fixes the tab numbers: 0 contents, 1 index, 2 search.
    // showContents(), showIndex() and the tab-change handler below rely on them.
    buildContentsTab();
    buildIndexTab();
    buildSearchTab();

    // Switching tabs puts the cursor where the operator types next.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            m_indexBox->setFocus(Qt::TabFocusReason);
        else if (index == 2)
            m_searchBox->setFocus(Qt::TabFocusReason);
    });

    auto *split = new QSplitter(this);
    split->addWidget(m_tabs);
    split->addWidget(m_browser);
    // Extra width goes to the topic (index 1). The starting sizes 260 + 700 add up to the window's
    // initial width of 960.
    split->setStretchFactor(1, 1);
    split->setSizes({ 260, 700 });

    bar->setMovable(false);
    addToolBar(bar);
    setCentralWidget(split);

    // Selecting a tree entry does not activate it, so this does not lead back into showPage(). A
    // page that the contents do not list leaves the selection where it was.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl &url) {
        QHelpContentWidget *tree = m_engine->contentWidget();
        const QModelIndex at = tree->indexOf(url);
        if (at.isValid())
            tree->setCurrentIndex(at);
    });
    return true;
}

void HelpWindow::buildContentsTab()
{
    QHelpContentWidget *tree = m_engine->contentWidget();
    tree->setObjectName(QStringLiteral("helpContents"));
    tree->setHeaderHidden(true);
    connect(tree, &QHelpContentWidget::linkActivated, this, &HelpWindow::showPage);
    // The engine builds the contents in the background, so the tree can be expanded only once this
    // signal arrives. Depth 0 opens the top entries and leaves those below them closed.
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, tree, [tree] { tree->expandToDepth(0); });
    m_tabs->addTab(tree, QStringLiteral("目录"));
}

void HelpWindow::buildIndexTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("helpIndexPage"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("键入要查找的关键字(&W):")));
    m_indexBox = new QLineEdit;
    m_indexBox->setObjectName(QStringLiteral("helpIndexBox"));
    m_indexBox->setClearButtonEnabled(true);
    layout->addWidget(m_indexBox);
    // The label was added before its box existed and is fetched back as item 0 of the layout; it
    // must stay the first item for this cast to hold. The buddy makes Alt+W move to the box.
    static_cast<QLabel *>(layout->itemAt(0)->widget())->setBuddy(m_indexBox);
    QHelpIndexWidget *list = m_engine->indexWidget();
    list->setObjectName(QStringLiteral("helpIndex"));
    layout->addWidget(list, 1);
    auto *show = new QPushButton(QStringLiteral("显示(&D)"));
    layout->addWidget(show);

    connect(m_indexBox, &QLineEdit::textChanged, list, [list](const QString &text) { filterIndex(list, text); });
    // A list made again (the index read anew) shows every keyword: what was typed still applies.
    if (list->model())
        connect(list->model(), &QAbstractItemModel::modelReset, m_indexBox,
            [this, list] { filterIndex(list, m_indexBox->text()); });
    // Enter and the button both open the current keyword, which is the one filterIndex() chose
    // while typing. The list answers with documentActivated for a single target and
    // documentsActivated for several.
    connect(m_indexBox, &QLineEdit::returnPressed, list, &QHelpIndexWidget::activateCurrentItem);
    connect(show, &QPushButton::clicked, list, &QHelpIndexWidget::activateCurrentItem);
    connect(list, &QHelpIndexWidget::documentActivated, this,
        [this](const QHelpLink &link, const QString &) { showPage(link.url); });
    // A keyword that leads to several places shows the first of them.
    connect(list, &QHelpIndexWidget::documentsActivated, this, [this](const QList<QHelpLink> &links, const QString &) {
        if (!links.isEmpty())
            showPage(links.first().url);
    });
    m_tabs->addTab(page, QStringLiteral("索引"));
}

void HelpWindow::buildSearchTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("helpSearchPage"));
    auto *layout = new QVBoxLayout(page);
    auto *prompt = new QLabel(QStringLiteral("查找含有以下文字的主题(&F):"));
    layout->addWidget(prompt);
    m_searchBox = new QLineEdit;
    m_searchBox->setObjectName(QStringLiteral("helpSearchBox"));
    m_searchBox->setClearButtonEnabled(true);
    prompt->setBuddy(m_searchBox);
    layout->addWidget(m_searchBox);
    auto *go = new QPushButton(QStringLiteral("查找(&S)"));
    layout->addWidget(go);
    m_resultCount = new QLabel;
    layout->addWidget(m_resultCount);
    m_results = new QListWidget;
    m_results->setObjectName(QStringLiteral("helpSearchResults"));
    m_results->setWordWrap(true);
    layout->addWidget(m_results, 1);

    // The search runs on Enter or the button rather than at each keystroke: every run reads and
    // parses the HTML pages anew.
    connect(m_searchBox, &QLineEdit::returnPressed, this, &HelpWindow::runSearch);
    connect(go, &QPushButton::clicked, this, &HelpWindow::runSearch);
    connect(m_results, &QListWidget::itemActivated, this,
        [this](QListWidgetItem *item) { showPage(item->data(UrlRole).toUrl()); });
    m_tabs->addTab(page, QStringLiteral("搜索"));
}

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape gets here when the focused child has not used it. Closing also destroys the window,
    // see WA_DeleteOnClose in the constructor.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void HelpWindow::setOwner(QWidget *owner)
{
    if (parentWidget() == owner)
        return;
    // setParent() hides a window, so one that was visible has to be shown again. Qt::Window is
    // passed once more because without it the help would become a child area inside its new owner.
    const bool visible = isVisible();
    setParent(owner, Qt::Window);
    if (visible)
        show();
}

QUrl HelpWindow::homePage() const
{
    const QStringList docs = m_engine->registeredDocumentations();
    return QUrl(QStringLiteral("qthelp://%1/doc/index.html").arg(docs.value(0)));
}

void HelpWindow::showContents()
{
    m_tabs->setCurrentIndex(0);
    showPage(homePage());
}

void HelpWindow::showIndex()
{
    m_tabs->setCurrentIndex(1);
    // Clearing the box also runs filterIndex() with empty text, which brings hidden keywords back.
    m_indexBox->clear();
    // The tab-change handler sets the focus only when the tab really changes, so it is set here as
    // well for an index that was already in front.
    m_indexBox->setFocus(Qt::OtherFocusReason);
    // A topic already being read stays; the home page is loaded only into an empty browser.
    if (m_browser->source().isEmpty())
        showPage(homePage());
}

bool HelpWindow::showIdentifier(const QString &id, const QString &section)
{
    // When several pages are filed under id the first one wins. An unknown id returns false and
    // leaves the page shown as it is.
    const QList<QHelpLink> links = m_engine->documentsForIdentifier(id);
    if (links.isEmpty())
        return false;
    QUrl url = links.first().url;
    // Replaces any anchor the link already had: .../doc/a.html with section "fees" becomes
    // .../doc/a.html#fees.
    if (!section.isEmpty())
        url.setFragment(section);
    showPage(url);
    return true;
}

void HelpWindow::showPage(const QUrl &url)
{
    // An invalid address, which includes an empty one, is ignored and the current page stays.
    if (url.isValid())
        m_browser->setSource(url);
}

QUrl HelpWindow::currentPage() const
{
    // Callable before open() has succeeded, when there is no browser yet; the address is then
    // empty.
    return m_browser ? m_browser->source() : QUrl();
}

QList<HelpWindow::Hit> HelpWindow::search(const QString &query) const
{
    // simplified() turns every run of blanks (any QChar::isSpace, the full-width U+3000 included) into one space.
    const QStringList words = foldWidth(query).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<Hit> hits;
    if (words.isEmpty())
        return hits;
    for (const QString &ns : m_engine->registeredDocumentations()) {
        // Only files with the extension html are searched.
        for (const QUrl &url : m_engine->files(ns, QString(), QStringLiteral("html"))) {
            QTextDocument doc;
            // The page is parsed and matched as plain text, so words that occur only in tags or
            // attributes do not count.
            doc.setHtml(QString::fromUtf8(m_engine->fileData(url)));
            const QString page = doc.toPlainText();
            const QString text = foldWidth(page);
            bool all = true;
            for (const QString &w : words)
                all = all && text.contains(w, Qt::CaseInsensitive);
            if (!all)
                continue;
            // All words were found, so at is not -1. The snippet is cut from the unfolded page,
            // which shows the text as it was written, and it surrounds the first word of the query
            // only.
            const int at = text.indexOf(words.first(), 0, Qt::CaseInsensitive);
            hits.append({ url, pageTitle(doc, url), snippetAround(page, at, words.first().size()) });
        }
    }
    return hits;
}

void HelpWindow::runSearch()
{
    m_results->clear();
    const QList<Hit> hits = search(m_searchBox->text());
    m_resultCount->setText(QStringLiteral("找到 %1 个主题").arg(hits.size()));
    for (const Hit &hit : hits) {
        // Passing the list as parent adds the item to it and gives the list ownership; the clear()
        // above deletes the items of the previous search.
        auto *item = new QListWidgetItem(hit.title + QLatin1Char('\n') + hit.snippet, m_results);
        item->setData(UrlRole, hit.url);
    }
}

bool HelpWindow::printTopicTo(const QString &pdfFile, QString *why)
{
    // QTextDocument::print() reports no outcome, so draw returns true and the result rests on what
    // writePdfFile() returns.
    const auto draw = [this](QPdfWriter &writer) {
        m_browser->document()->print(&writer);
        return true;
    };
    return report::writePdfFile(pdfFile, pageTitle(*m_browser->document(), currentPage()), draw, why);
}

bool HelpWindow::printTopic()
{
    // Without a printer the topic goes to a PDF file instead. Both ways return false on cancel, so
    // false does not by itself mean an error.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // Proposed where every save is proposed.
        QString path = Seams::GetSaveFileName(
            QStringLiteral("打印到文件"), exportFolder(), QStringLiteral("PDF 文件 (*.pdf)"));
        if (path.isEmpty())
            return false;
        // "topic" becomes "topic.pdf", while a name that already has a suffix, such as
        // "topic.txt", is kept.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        QString why;
        if (!printTopicTo(path, &why)) {
            // Why, when it is known, as the other prints to a PDF file say it: a data file is never written over.
            const QString file = QDir::toNativeSeparators(path)
                + (why.isEmpty() ? QString() : QStringLiteral("（") + why + QStringLiteral("）"));
            Seams::MsgBox(QStringLiteral("不能写入文件 %1，本主题没有打印。").arg(file), Seams::OkOnly, Seams::Exclamation);
            return false;
        }
        // Reached only after the file was written, so a failed attempt does not change the
        // remembered folder.
        rememberExportFolder(path);
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印主题"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_browser->document()->print(&printer);
    return true;
}
