// The export menu of the case-file lists; see exportarrejilla.h.
#include "exportarrejilla.h"

#include "core/bases/ventanaregistro.h"
#include "core/dataset/rejilladatos.h"
#include "core/export/exportar.h"

#include <QAction>
#include <QMenu>

// The menu's parent is the grid, so Qt deletes it along with the grid. The returned actions belong
// to the menu and should not be deleted by the caller.
QList<QAction*> MenuExportarRejilla(RejillaDatos* rejilla)
{
    auto* menu = new QMenu(rejilla);
    menu->setObjectName(QStringLiteral("pmExportar"));
    const struct {
        const char* objeto;
        const char* texto;
        FormatoExportacion formato;
    } formatos[] = {{"acExportarExcel", "Exportar a Excel", FormatoExportacion::Excel},
                    {"acExportarHtml", "Exportar a HTML", FormatoExportacion::Html},
                    {"acExportarXml", "Exportar a XML", FormatoExportacion::Xml},
                    {"acExportarTexto", "Exportar a texto", FormatoExportacion::Texto}};
    QList<QAction*> acciones;
    for (const auto& f : formatos) {
        QAction* a = menu->addAction(QString::fromUtf8(f.texto));
        a->setObjectName(QString::fromLatin1(f.objeto));
        // The format is copied into its own variable so the lambda captures the value itself, not
        // the loop's reference to the local table.
        const FormatoExportacion formato = f.formato;
        QObject::connect(a, &QAction::triggered, rejilla, [rejilla, formato] {
            ejecutarConAviso([rejilla, formato] { ExportarATemporal(*rejilla, formato); });
        });
        acciones << a;
    }
    // With CustomContextMenu set, a right-button click emits customContextMenuRequested. For a
    // scroll area the point is in viewport coordinates, which is why the viewport maps it to
    // screen coordinates. The connection is tied to the menu and ends when the menu is destroyed.
    rejilla->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(rejilla, &QWidget::customContextMenuRequested, menu,
                     [rejilla, menu](const QPoint& p) { menu->popup(rejilla->viewport()->mapToGlobal(p)); });
    return acciones;
}
