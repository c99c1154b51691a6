#pragma once

#include <QMainWindow>
#include <QTextBrowser>
#include <QUrl>

class QAction;
class QHelpEngine;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTabWidget;

// Shows the pages of a help collection, reading them and their pictures out of the collection.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HelpBrowser(QHelpEngine *engine, QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QHelpEngine *m_engine;
};

// The program's help window: contents, keyword index, full-text search and the topic with back, forward and print.
// A main window of its own, so that window lists and screen readers take it for a window.
class HelpWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *owner = nullptr);

    // False when the collection is missing or holds no documentation.
    bool open(const QString &collection);
    QString collectionFile() const { return m_collection; }
    // The help window stays usable beside a modal window only while that window owns it.
    void setOwner(QWidget *owner);

    QUrl homePage() const;
    void showContents();
    // The keyword index with its search box focused and empty.
    void showIndex();
    // The topic filed under id; at its part named section (an anchor of its page) when one is given.
    bool showIdentifier(const QString &id, const QString &section = QString());
    void showPage(const QUrl &url);
    QUrl currentPage() const;

    struct Hit
    {
        QUrl url;
        QString title;
        QString snippet;
    };
    // Pages whose text holds every word of the query, in the order of the contents. Words are split at any blank,
    // the full-width one that Chinese input methods type included.
    QList<Hit> search(const QString &query) const;
    // Prints the topic shown: on the printer chosen in the print dialog or, without any printer, to a PDF file.
    bool printTopic();
    // The topic into pdfFile; false when it was not written, *why then says why when that is known.
    bool printTopicTo(const QString &pdfFile, QString *why = nullptr);

    QHelpEngine *engine() const { return m_engine; }
    QTabWidget *tabs() const { return m_tabs; }
    QLineEdit *indexBox() const { return m_indexBox; }
    QLineEdit *searchBox() const { return m_searchBox; }
    QListWidget *searchResults() const { return m_results; }
    HelpBrowser *browser() const { return m_browser; }
    QAction *backAction() const { return m_back; }
    QAction *forwardAction() const { return m_forward; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The toolbar stays: the window offers no menu to hide it.
    QMenu *createPopupMenu() override { return nullptr; }

private:
    void runSearch();
    void buildContentsTab();
    void buildIndexTab();
    void buildSearchTab();

    QString m_collection;
    QHelpEngine *m_engine = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_indexBox = nullptr;
    QLineEdit *m_searchBox = nullptr;
    QListWidget *m_results = nullptr;
    QLabel *m_resultCount = nullptr;
    HelpBrowser *m_browser = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
};
