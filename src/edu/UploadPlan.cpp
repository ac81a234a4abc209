#include "UploadPlan.h"

#include "protocol/FtpAddress.h"

#include <QFileInfo>

UploadPlan UploadPlan::make(
    const QString &folder, const QString &name, EduKind mode, const QVector<Item> &items)
{
    UploadPlan plan;
    const QString itemName = name + QStringLiteral(".ini");
    const QString preface = name + QStringLiteral("_preface.txt");
    // The entry's own files too must stay in its folder on the server.
    for (const QString &file : { itemName, preface }) {
        if (!FtpAddress::isSafeName(file))
            plan.m_unsafe.append(file);
    }
    plan.m_steps.append({ folder + QStringLiteral("test.ini"), itemName, 0, 0 });
    plan.m_steps.append({ folder + preface, preface, kPauseMs, 0 });
    const bool pages = EduMode::hasPages(mode);
    const auto add = [&](const QString &file) {
        if (file.isEmpty())
            return;
        // A name taken from the item file: only a plain name of this folder.
        if (!FtpAddress::isSafeName(file)) {
            plan.m_unsafe.append(file);
            return;
        }
        plan.m_steps.append({ folder + file, file, 0, kPauseMs });
    };
    for (const Item &item : items) {
        add(item.mediaFile);
        if (pages)
            add(item.slide);
    }
    return plan;
}

QString UploadPlan::missingFile() const
{
    if (!m_unsafe.isEmpty())
        return m_unsafe.first();
    for (const Step &step : m_steps) {
        if (!QFileInfo(step.localFile).isFile())
            return step.remoteName;
    }
    return {};
}
