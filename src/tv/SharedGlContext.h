#pragma once

#include <QCoreApplication>
#include <QOpenGLContext>

// Qt Gui's own setter of the global share context (exported, not declared in a public header).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

// The video and the web engine draw with OpenGL contexts that must share
// their textures with the window that shows them, through the global share
// context. Qt makes that context at start when AA_ShareOpenGLContexts is set
// before the application exists; that loads the GL driver (with a software
// renderer: LLVM, some 25 MB) into every client, also one that never plays
// or shows a page. So the context is made here, when the first player or
// browser is about to be made, before any window has a GL child whose
// composition would share with it.
inline void ensureSharedGlContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto *share = new QOpenGLContext(qApp);
    share->create();
    qt_gl_set_global_share_context(share);
    // As the web engine's own start-up does: a QQuickWidget (the web view)
    // keeps its scene when moved to another window only with the attribute
    // set. Qt warns that it comes after the application was made; that is
    // the point here, so the one warning is not passed on.
    static QtMessageHandler previous = nullptr;
    previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
              if (!text.contains(u"must be set before QCoreApplication is created"))
                  previous(type, context, text);
          });
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous);
}
