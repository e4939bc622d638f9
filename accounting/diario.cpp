// The journal window, its dialogs and conditions; see diario.h.
#include "diario.h"
#include "ui_diario.h"
#include "ui_filtrodiario.h"

#include "accounting/altadiario.h"
#include "accounting/asientos.h"
#include "accounting/cuentas.h"
#include "accounting/lineasdiario.h"
#include "accounting/mayor.h"
#include "core/bases/ventanaregistro.h"
#include "core/data/dm.h"
#include "core/dataset/colores.h"
#include "core/dataset/editores.h"
#include "core/dataset/refresco.h"
#include "core/dataset/rejilladatos.h"
#include "core/export/exportar.h"
#include "core/report/frmimprimir.h"
#include "core/ui/mensajes.h"
#include "core/ui/ventanas.h"
#include "core/util/utilidades.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcut>

#include <array>

namespace {

const QString kNombre = QStringLiteral("frmDiario");
const QString kMsgExcel = QStringLiteral("No se ha podido iniciar, debe tener instalado Microsoft Excel.");
const QString kMsgFichero = QStringLiteral("No se ha podido abrir el fichero");
const QString kMsgRenumerar = QStringLiteral("¿Está seguro de renumerar los asientos?");
const QString kMsgBorrarAsiento = QStringLiteral("¿Está seguro de eliminar el asiento seleccionado?");

// The presets of the filter dialog.
constexpr int kAsientoHasta = 9999999;
const QDate kFechaDesde(1950, 1, 1);
const Currency kImporteHasta = Currency::deUnidades(9999999);
QDate fechaHastaInicial() { return QDate::currentDate().addDays(365); }

// One slot per guided posting, F1 at index 0 to F8 at index 7; a function-local static, so it
// exists on the first registration whatever the order of start-up, and an empty slot means nothing
// is registered for that key.
std::array<std::function<void()>, 8>& predefinidos()
{
    static std::array<std::function<void()>, 8> p;
    return p;
}

// No active year counts as open; only an active year flagged closed blocks adding, modifying,
// deleting and renumbering.
bool cerrado()
{
    const std::optional<EjercicioContable> ej = LeerEjercicioActivo();
    return ej && ej->cerrado;
}

// Format names are matched trimmed and in lower case, so " XLS " gives Excel; any other name gives
// none, and both callers then do nothing.
std::optional<FormatoExportacion> formatoDe(const QString& formato)
{
    const QString f = formato.trimmed().toLower();
    if (f == QLatin1String("xls")) return FormatoExportacion::Excel;
    if (f == QLatin1String("txt")) return FormatoExportacion::Texto;
    if (f == QLatin1String("html")) return FormatoExportacion::Html;
    if (f == QLatin1String("xml")) return FormatoExportacion::Xml;
    return std::nullopt;
}

// Titles are read as UTF-8 so that titles such as "Año" keep their accents; field names are plain
// Latin-1.
ColumnaRejilla columna(const char* campo, const char* titulo, int ancho, FormatoColumna formato = FormatoColumna::Auto,
                       PieColumna pie = PieColumna::Ninguno)
{
    return ColumnaRejilla{.campo = QString::fromLatin1(campo), .titulo = QString::fromUtf8(titulo), .ancho = ancho,
                          .formato = formato, .pie = pie};
}

// Reuses the window named frmDiario when one is open, only bringing it forward; otherwise a new
// window runs its first query, and when that fails (ejecutarConAviso returns false) it is deleted
// and null returned. A new window is shown maximized inside the frame, or on its own when
// MostrarHija gives no frame.
TfrmDiario* crearDiario()
{
    if (auto* w = VentanaAbierta<TfrmDiario>(kNombre)) {
        MostrarHija(w);
        return w;
    }
    auto* w = new TfrmDiario;
    if (!ejecutarConAviso([w] { w->abrir(); })) {
        delete w;
        return nullptr;
    }
    if (QMdiSubWindow* marco = MostrarHija(w)) marco->showMaximized();
    else w->show();
    return w;
}

} // namespace

// ---------------------------------------------------------------- procedures

void AbreDiario()
{
    crearDiario();
}

// An unknown format returns before any window is opened; otherwise the journal window, opened if
// needed, exports its grid through the save dialog.
void ExportarDiario(const QString& formato)
{
    if (!formatoDe(formato)) return;
    if (TfrmDiario* w = crearDiario()) ejecutarConAviso([&] { w->Exportar(formato); });
}

void ListadoDiario()
{
    TfrmListadoDiario f;
    f.exec();
}

// Numbers outside 1 to 8 are ignored and a second registration replaces the first. The journal
// window reads these slots when built, to enable its F1 to F8 buttons, and again on every press.
void RegistrarAsientoPredefinido(int numero, std::function<void()> abrir)
{
    if (numero < 1 || numero > 8) return;
    predefinidos()[static_cast<size_t>(numero - 1)] = std::move(abrir);
}

bool HayAsientoPredefinido(int numero)
{
    return numero >= 1 && numero <= 8 && static_cast<bool>(predefinidos()[static_cast<size_t>(numero - 1)]);
}

// The search form of the dialog, without the user box; `filtro` is left as it was when the dialog
// is closed without accepting.
bool FiltroDiario(DatosFiltroDiario& filtro, QWidget* padre)
{
    TfrmFiltroDiario f(false, padre);
    f.exec();
    if (!f.lAcepta) return false;
    filtro = f.filtro();
    return true;
}

// ---------------------------------------------------------------- conditions

CondicionDiario ConstruirCondicionDiario(const DatosFiltroDiario& f)
{
    // " where 1 = 1" lets every bound be added as " and ...", whichever comes first; with no bound
    // at all every line is selected.
    CondicionDiario c;
    c.sql = QStringLiteral(" where 1 = 1");
    if (f.asientoDesde) {
        c.sql += QStringLiteral(" and asiento >= :ASIENTO_DESDE");
        c.parametros.insert(QStringLiteral("ASIENTO_DESDE"), *f.asientoDesde);
    }
    if (f.asientoHasta) {
        c.sql += QStringLiteral(" and asiento <= :ASIENTO_HASTA");
        c.parametros.insert(QStringLiteral("ASIENTO_HASTA"), *f.asientoHasta);
    }
    if (f.fechaDesde.isValid()) {
        c.sql += QStringLiteral(" and fecha >= :FECHA_DESDE");
        // The first day from midnight, so lines of that whole day are in.
        c.parametros.insert(QStringLiteral("FECHA_DESDE"), QDateTime(f.fechaDesde, QTime(0, 0)));
    }
    // Whole days: a line dated on the last day with a time of day is in.
    if (f.fechaHasta.isValid()) {
        c.sql += QStringLiteral(" and fecha < :FECHA_HASTA");
        // E.g. a last day of 31/12 becomes fecha < 01/01 of the next year at 00:00.
        c.parametros.insert(QStringLiteral("FECHA_HASTA"), QDateTime(f.fechaHasta.addDays(1), QTime(0, 0)));
    }
    // Each line has one of the two amounts, so their sum is the line's amount.
    if (f.importeDesde) {
        c.sql += QStringLiteral(" and importe_debe + importe_haber >= :IMPORTE_DESDE");
        c.parametros.insert(QStringLiteral("IMPORTE_DESDE"), QVariant::fromValue(*f.importeDesde));
    }
    if (f.importeHasta) {
        c.sql += QStringLiteral(" and importe_debe + importe_haber <= :IMPORTE_HASTA");
        c.parametros.insert(QStringLiteral("IMPORTE_HASTA"), QVariant::fromValue(*f.importeHasta));
    }
    // A null user adds no condition; SentenciaDiarioBusqueda always clears it, so only the listing
    // filters by user.
    if (!f.usuario.isNull()) {
        c.sql += QStringLiteral(" and codusuario = :CODUSUARIO");
        c.parametros.insert(QStringLiteral("CODUSUARIO"), f.usuario);
    }
    // Accounts are compared trimmed and exactly: a partial code matches nothing.
    if (!CuentaVacia(f.cuentaDebe)) {
        c.sql += QStringLiteral(" and cuenta_debe = :CUENTA_DEBE");
        c.parametros.insert(QStringLiteral("CUENTA_DEBE"), f.cuentaDebe.trimmed());
    }
    if (!CuentaVacia(f.cuentaHaber)) {
        c.sql += QStringLiteral(" and cuenta_haber = :CUENTA_HABER");
        c.parametros.insert(QStringLiteral("CUENTA_HABER"), f.cuentaHaber.trimmed());
    }
    // An exact match on the whole comment, not a pattern.
    if (!f.comentario.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" and comentarios = :COMENTARIOS");
        c.parametros.insert(QStringLiteral("COMENTARIOS"), f.comentario.trimmed());
    }
    return c;
}

// Every line, grouped by entry and in writing order within each.
QString SentenciaDiarioInicial() { return QStringLiteral("select *  from DIARIO order by asiento, codigo"); }

CondicionDiario SentenciaDiarioBusqueda(const DatosFiltroDiario& f)
{
    // The search ignores the user; FlaTcxButton5Click resets the window's user box to all users to
    // match.
    DatosFiltroDiario sinUsuario = f;
    sinUsuario.usuario = QVariant();
    CondicionDiario c = ConstruirCondicionDiario(sinUsuario);
    c.sql = QStringLiteral(" select *  from DIARIO ") + c.sql + QStringLiteral(" order by codigo ");
    return c;
}

CondicionDiario SentenciaDiarioUsuario(const QVariant& usuario)
{
    // No user lists every line; otherwise only that user's, both in writing order across entries.
    if (usuario.isNull()) return {QStringLiteral("select *  from DIARIO order by codigo "), {}};
    return {QStringLiteral("select *  from DIARIO where codusuario =:codusuario order by codigo "),
            {{QStringLiteral("codusuario"), usuario}}};
}

CondicionDiario SentenciaListadoDiario(const DatosFiltroDiario& f)
{
    CondicionDiario c = ConstruirCondicionDiario(f);
    // Lines of one entry in the order they were written.
    c.sql = QStringLiteral(" select *  from DIARIO ") + c.sql + QStringLiteral(" order by asiento, codigo ");
    return c;
}

// Runs the listing's statement and hands its rows to the report under "fsImprimirDiario", with one
// column per statement column by the same name, plus the company's data set.
informe::FuentesInforme FuentesListadoDiario(const DatosFiltroDiario& f)
{
    const CondicionDiario c = SentenciaListadoDiario(f);
    fb::Sentencia s(dm->datos, dm->transacion, c.sql);
    s.setParams(c.parametros);
    s.ejecutar();
    informe::FuenteInforme lineas;
    const auto& columnas = s.columnas();
    for (const fb::Columna& col : columnas) lineas.anadirColumna(col.nombre);
    while (s.siguiente()) {
        QVariantList fila;
        fila.reserve(static_cast<qsizetype>(columnas.size()));
        for (int i = 0; i < static_cast<int>(columnas.size()); ++i) {
            const QVariant v = s.valor(i);
            // Amounts are stored as floating point; the report adds them as exact money.
            fila.append(columnas[static_cast<size_t>(i)].tipo == fb::Tipo::Flotante && !v.isNull()
                            ? QVariant::fromValue(Currency::deDouble(v.toDouble()))
                            : v);
        }
        lineas.anadirFila(fila);
    }
    informe::FuentesInforme fuentes;
    fuentes.registrar(QStringLiteral("fsImprimirDiario"), std::move(lineas));
    fuentes.registrarEmpresa(QStringLiteral("fsEmpresaListadoDiario"));
    return fuentes;
}

// Odd entry numbers get a light grey background, even ones and a null number (taken as 0) white,
// so neighbouring entries alternate; e.g. entry 7 is grey and entry 8 white.
QColor ColorFilaDiario(const QVariant& asiento)
{
    const int n = asiento.isNull() ? 0 : asiento.toInt();
    return n % 2 != 0 ? colorDeWindows(0xF9F9F9) : colorDeWindows(0xFFFFFF);
}

// ---------------------------------------------------------------- filter and listing dialogs

TfrmFiltroDiario::TfrmFiltroDiario(bool listado, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmFiltroDiario>()), m_listado(listado)
{
    ui->setupUi(this);
    // The object name tells the listing apart from the search form of the same dialog.
    setObjectName(listado ? QStringLiteral("frmListadoDiario") : QStringLiteral("frmFiltroDiario"));
    ui->edAsientoDesde->setValidator(new QIntValidator(ui->edAsientoDesde));
    ui->edAsientoHasta->setValidator(new QIntValidator(ui->edAsientoHasta));
    // These presets are what filtro() compares against to leave a bound out, so changing one here
    // means changing it there too.
    ui->edAsientoHasta->setText(QString::number(kAsientoHasta));
    ui->edFechaDesde->setFecha(kFechaDesde);
    ui->edFechaHasta->setFecha(fechaHastaInicial());
    // No lower amount unless one is typed: lines of negative amounts are listed too.
    ui->edImporteDesde->setVacio();
    ui->edImporteHasta->setImporte(kImporteHasta);
    ui->edCuentaDebe->setSelector(SelectorCuentaTodas());
    ui->edCuentaHaber->setSelector(SelectorCuentaTodas());

    ui->lbUsuario->setVisible(listado);
    ui->cbUsuario->setVisible(listado);
    if (listado) {
        setWindowTitle(QStringLiteral("Listado del diario"));
        ui->bAceptar->setText(QStringLiteral("&Imprimir"));
        ui->bCancelar->setText(QStringLiteral("&Cerrar"));
        // The listing can be limited to one user; the box lists users by name.
        ui->cbUsuario->setSqlLista(QStringLiteral("select * from usuarios order by usuario"), QStringLiteral("CODIGO"),
                                   {QStringLiteral("USUARIO")});
        ui->cbUsuario->releer();
        // When the list is open and has rows, the last row read is preselected.
        if (Consulta* l = ui->cbUsuario->lista(); l && l->activa() && !l->vacia())
            ui->cbUsuario->setClave(l->valorEn(l->filasLeidas() - 1, QStringLiteral("CODIGO")));
        ui->cbUsuario->setFocus();
    }
    connect(ui->bAceptar, &QAbstractButton::clicked, this, [this] { ejecutarConAviso([this] { bAceptarClick(); }); });
    connect(ui->bCancelar, &QAbstractButton::clicked, this, &QDialog::reject);
}

TfrmFiltroDiario::~TfrmFiltroDiario() = default;

ComboBusqueda* TfrmFiltroDiario::cbUsuario() const { return ui->cbUsuario; }
QLineEdit* TfrmFiltroDiario::edAsientoDesde() const { return ui->edAsientoDesde; }
QLineEdit* TfrmFiltroDiario::edAsientoHasta() const { return ui->edAsientoHasta; }
EditorFecha* TfrmFiltroDiario::edFechaDesde() const { return ui->edFechaDesde; }
EditorFecha* TfrmFiltroDiario::edFechaHasta() const { return ui->edFechaHasta; }
EditorImporte* TfrmFiltroDiario::edImporteDesde() const { return ui->edImporteDesde; }
EditorImporte* TfrmFiltroDiario::edImporteHasta() const { return ui->edImporteHasta; }
EditorCuenta* TfrmFiltroDiario::edCuentaDebe() const { return ui->edCuentaDebe; }
EditorCuenta* TfrmFiltroDiario::edCuentaHaber() const { return ui->edCuentaHaber; }
QLineEdit* TfrmFiltroDiario::edComentario() const { return ui->edComentario; }
QPushButton* TfrmFiltroDiario::bAceptar() const { return ui->bAceptar; }
QPushButton* TfrmFiltroDiario::bCancelar() const { return ui->bCancelar; }

// E.g. "Asiento hasta" left at 9999999 gives no upper bound, while 500 gives asientoHasta = 500;
// an empty box gives no bound either.
DatosFiltroDiario TfrmFiltroDiario::filtro() const
{
    // The presets stand for no bound.
    DatosFiltroDiario f;
    const QString desde = ui->edAsientoDesde->text().trimmed();
    const QString hasta = ui->edAsientoHasta->text().trimmed();
    if (!desde.isEmpty()) f.asientoDesde = desde.toInt();
    if (!hasta.isEmpty() && hasta.toInt() != kAsientoHasta) f.asientoHasta = hasta.toInt();
    if (ui->edFechaDesde->fecha() != kFechaDesde) f.fechaDesde = ui->edFechaDesde->fecha();
    if (ui->edFechaHasta->fecha() != fechaHastaInicial()) f.fechaHasta = ui->edFechaHasta->fecha();
    if (!ui->edImporteDesde->vacio()) f.importeDesde = ui->edImporteDesde->importe();
    if (!ui->edImporteHasta->vacio() && ui->edImporteHasta->importe() != kImporteHasta) f.importeHasta = ui->edImporteHasta->importe();
    f.cuentaDebe = ui->edCuentaDebe->cuenta();
    f.cuentaHaber = ui->edCuentaHaber->cuenta();
    f.comentario = ui->edComentario->text();
    // Only the listing reads the user box; a null key lists every user.
    if (m_listado) f.usuario = ui->cbUsuario->clave();
    return f;
}

// The search form records acceptance and closes; the listing prints and stays open for another
// run.
void TfrmFiltroDiario::bAceptarClick()
{
    if (!m_listado) {
        lAcepta = true;
        accept();
        return;
    }
    MostrarInforme(QStringLiteral("\\informes\\diario.fr3"), FuentesListadoDiario(filtro()));
}

TfrmListadoDiario::TfrmListadoDiario(QWidget* parent) : TfrmFiltroDiario(true, parent) {}

// ---------------------------------------------------------------- the journal window

TfrmDiario::TfrmDiario(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfrmDiario>())
{
    ui->setupUi(this);
    setObjectName(kNombre);

    qryDatos = new Consulta(this, QStringLiteral("qryDatos"));
    // CODIGO identifies a row, so the grid can keep its place when the query is refreshed.
    qryDatos->setCamposClave({QStringLiteral("CODIGO")});
    ui->grDatos->setConsulta(qryDatos);
    const FormatoColumna im = FormatoColumna::Importe;
    ui->grDatos->setColumnas({columna("ASIENTO", "Asiento", 60), columna("CODUSUARIO", "Usuario", 55),
                              columna("FECHA", "Fecha", 80, FormatoColumna::Fecha), columna("CUENTA_DEBE", "Debe", 90),
                              columna("CUENTA_HABER", "Haber", 90), columna("COMENTARIOS", "Comentarios", 220),
                              columna("IMPORTE_DEBE", "Imp.Debe", 90, im, PieColumna::Suma),
                              columna("IMPORTE_HABER", "Imp.Haber", 90, im, PieColumna::Suma),
                              columna("DESCRIPCION_CUENTA", "Descripcion cuenta", 200),
                              columna("EXPEDIENTE_NUMERO", "Expediente", 80), columna("CODCLIENTE", "Cliente", 60),
                              columna("ANO", "Año", 45), columna("OBSERVACIONES", "Observaciones", 150),
                              columna("PORCENTAJE_IVA", "%Iva / % IRPF", 80, im), columna("PORCENTAJE_RECA", "% Reca", 60, im),
                              columna("CUENTA_CONTRAPARTIDA", "Contrapartida", 90),
                              columna("BASE_IMPONIBLE", "Base Imponible", 90, im), columna("ULT_FACTURA", "Factura", 80),
                              columna("CODSERIE", "Serie", 45), columna("CODEXPEDIENTE", "Expediente", 70),
                              columna("EJERCICIO_CONTABLE", "Ejercicio contable", 70), columna("TIPO", "Tipo", 40)});
    // Rows are coloured by their entry number so each entry's lines stand out from the next.
    ui->grDatos->setColorFila([](const RegistroConsulta& r) {
        ColoresFila c;
        c.fondo = ColorFilaDiario(r.valor(QStringLiteral("ASIENTO")));
        c.texto = QColor(Qt::black);
        return c;
    });
    // The grid is read-only; entries are changed only through the buttons and their checks.
    ui->grDatos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->grDatos->setToolTip(QStringLiteral("Para exportar pulse el botón derecho del ratón"));

    m_menu = new QMenu(this);
    m_menu->addAction(QStringLiteral("Acceder al Mayor"), this, [this] { ejecutarConAviso([this] { AccederMayor(); }); });
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Exportar a Excel"), this, [this] { ejecutarConAviso([this] { Exportar(QStringLiteral("xls")); }); });
    m_menu->addAction(QStringLiteral("Exportar a Ascii"), this, [this] { ejecutarConAviso([this] { Exportar(QStringLiteral("txt")); }); });
    m_menu->addAction(QStringLiteral("Exportar a XML"), this, [this] { ejecutarConAviso([this] { Exportar(QStringLiteral("xml")); }); });
    m_menu->addAction(QStringLiteral("Exportar a HTML"), this, [this] { ejecutarConAviso([this] { Exportar(QStringLiteral("html")); }); });
    // The right-click menu opens at the point clicked, mapped from the grid's viewport to the
    // screen.
    ui->grDatos->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->grDatos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_menu->popup(ui->grDatos->viewport()->mapToGlobal(p)); });

    ui->cbUsuario->setSqlLista(QStringLiteral("select * from usuarios order by usuario"), QStringLiteral("CODIGO"),
                               {QStringLiteral("USUARIO")});
    ui->cbUsuario->setEnabled(false);
    connect(ui->chktodos, &QCheckBox::toggled, this, [this] { ejecutarConAviso([this] { aplicarFiltroUsuario(); }); });
    connect(ui->cbUsuario, &ComboBusqueda::claveEditada, this, [this] { ejecutarConAviso([this] { aplicarFiltroUsuario(); }); });

    // Wraps each button's handler in ejecutarConAviso, so a failure inside it is handled there
    // rather than escaping the slot.
    const auto conectar = [this](QPushButton* b, void (TfrmDiario::*paso)()) {
        connect(b, &QAbstractButton::clicked, this, [this, paso] { ejecutarConAviso([this, paso] { (this->*paso)(); }); });
    };
    conectar(ui->FlaTcxButton4, &TfrmDiario::FlaTcxButton4Click);
    conectar(ui->FlaTcxButton3, &TfrmDiario::FlaTcxButton3Click);
    conectar(ui->FlaTcxButton1, &TfrmDiario::FlaTcxButton1Click);
    conectar(ui->FlaTcxButton2, &TfrmDiario::FlaTcxButton2Click);
    conectar(ui->FlaTcxButton5, &TfrmDiario::FlaTcxButton5Click);
    conectar(ui->FlaTcxButton6, &TfrmDiario::FlaTcxButton6Click);
    conectar(ui->FlaTcxButton8, &TfrmDiario::FlaTcxButton8Click);
    // Closing needs no such wrapping: it runs no query.
    connect(ui->FlaTcxButton7, &QAbstractButton::clicked, this, &TfrmDiario::FlaTcxButton7Click);
    // A double click does what the modify button does.
    connect(ui->grDatos, &RejillaDatos::dobleClic, this, [this] { ejecutarConAviso([this] { FlaTcxButton3Click(); }); });

    // The guided postings: their buttons and the plain keys F1 to F8 anywhere in the window
    // (with a modifier they are the frame's keys, such as Ctrl+F4).
    const std::array<QPushButton*, 8> botones{ui->btnF1, ui->btnF2, ui->btnF3, ui->btnF4,
                                              ui->btnF5, ui->btnF6, ui->btnF7, ui->btnF8};
    const std::array<Qt::Key, 8> teclas{Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4,
                                        Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8};
    for (int i = 0; i < 8; ++i) {
        const int n = i + 1;
        // A button is enabled only if a procedure is registered when the window is built.
        botones[static_cast<size_t>(i)]->setEnabled(HayAsientoPredefinido(n));
        connect(botones[static_cast<size_t>(i)], &QAbstractButton::clicked, this,
                [this, n] { ejecutarConAviso([this, n] { AsientoPredefinido(n); }); });
        auto* atajo = new QShortcut(QKeySequence(teclas[static_cast<size_t>(i)]), this);
        // The keys work while the focus is anywhere inside this window, not in other windows of
        // the frame.
        atajo->setContext(Qt::WidgetWithChildrenShortcut);
        connect(atajo, &QShortcut::activated, this, [this, n] { ejecutarConAviso([this, n] { AsientoPredefinido(n); }); });
    }
}

TfrmDiario::~TfrmDiario() = default;

RejillaDatos* TfrmDiario::grDatos() const { return ui->grDatos; }
QCheckBox* TfrmDiario::chktodos() const { return ui->chktodos; }
ComboBusqueda* TfrmDiario::cbUsuario() const { return ui->cbUsuario; }
QPushButton* TfrmDiario::boton(const QString& nombre) const { return findChild<QPushButton*>(nombre); }

void TfrmDiario::abrir()
{
    cambiarSentencia(SentenciaDiarioInicial(), {});
}

// Closing first lets the new statement and parameters take effect on the next open; every change
// of what the grid shows goes through here.
void TfrmDiario::cambiarSentencia(const QString& sql, const QVariantMap& parametros)
{
    qryDatos->cerrar();
    qryDatos->setSql(sql);
    qryDatos->setParametros(parametros);
    qryDatos->abrir();
}

void TfrmDiario::refrescar()
{
    RefrescarQuery(qryDatos);
}

void TfrmDiario::aplicarFiltroUsuario()
{
    const bool todos = ui->chktodos->isChecked();
    if (todos) ui->cbUsuario->setClave(QVariant());
    ui->cbUsuario->setEnabled(!todos);
    if (!todos && ui->cbUsuario->clave().isNull()) return;
    const CondicionDiario c = SentenciaDiarioUsuario(todos ? QVariant() : ui->cbUsuario->clave());
    cambiarSentencia(c.sql, c.parametros);
}

// The grid is refreshed after the entry window returns, whether or not anything was saved.
void TfrmDiario::FlaTcxButton4Click()
{
    if (cerrado()) {
        MostrarMensaje(kMsgCerradoAlta, mtAtencion, mbOk);
        return;
    }
    NuevoAsiento();
    refrescar();
}

void TfrmDiario::FlaTcxButton3Click()
{
    // With no open query or no rows there is no current entry to act on.
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    if (cerrado()) {
        MostrarMensaje(kMsgCerradoModificar, mtInformacion, mbOk);
        return;
    }
    // Refreshed only when ModificaAsiento returns true.
    if (ModificaAsiento(qryDatos->valor(QStringLiteral("ASIENTO")).toInt())) refrescar();
}

void TfrmDiario::FlaTcxButton1Click()
{
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    const int asiento = qryDatos->valor(QStringLiteral("ASIENTO")).toInt();
    if (cerrado()) {
        MostrarMensaje(kMsgCerradoBorrar, mtAtencion, mbOk);
        return;
    }
    // Entries that hold lines of other kinds are refused here before any confirmation is asked.
    if (AsientoConLineasNoDirectas(asiento)) {
        MostrarMensaje(kMsgNoDirectoBorrar, mtInformacion, mbOk);
        return;
    }
    // The entry the row shows, as it shows it: not another entry that took its number since.
    const std::optional<LineasLeidas> mostrado = AsientoComoSeMuestra(*qryDatos, asiento);
    // The row no longer matches the entry it shows: the user is told and the grid refreshed
    // instead of deleting.
    if (!mostrado) {
        MostrarMensaje(MensajeAsientoCambiado(asiento, true), mtAtencion, mbOk);
        refrescar();
        return;
    }
    if (MostrarMensaje(kMsgBorrarAsiento, mtConfirmacion, mbSi | mbNo) != mrSi) return;
    // Checked again while deleting: the year or the entry may have changed meanwhile.
    switch (BorrarAsiento(asiento, *dm, mostrado)) {
    case ResultadoAsiento::Cambiado:
        MostrarMensaje(MensajeAsientoCambiado(asiento, true), mtAtencion, mbOk);
        refrescar();
        return;
    case ResultadoAsiento::EjercicioCerrado:
        MostrarMensaje(kMsgCerradoBorrar, mtAtencion, mbOk);
        return;
    case ResultadoAsiento::NoDirecto:
        MostrarMensaje(kMsgNoDirectoBorrar, mtInformacion, mbOk);
        return;
    // Any other result means the entry was deleted.
    default:
        break;
    }
    refrescar();
}

void TfrmDiario::FlaTcxButton2Click()
{
    if (cerrado()) {
        MostrarMensaje(kMsgCerradoRenumerar, mtAtencion, mbOk);
        return;
    }
    if (MostrarMensaje(kMsgRenumerar, mtConfirmacion, mbSi | mbNo) != mrSi) return;
    ResultadoAsiento r;
    {
        // A large journal takes a while (seconds per hundred thousand lines that move).
        TfrmProceso espera(this);
        espera.mostrar();
        // The wait window lives only in this block, so it is gone before any message below.
        r = RenumerarAsientos();
    }
    if (r == ResultadoAsiento::EjercicioCerrado) {
        MostrarMensaje(kMsgCerradoRenumerar, mtAtencion, mbOk);
        return;
    }
    // The query runs again so the grid shows the new entry numbers.
    qryDatos->reabrir();
}

void TfrmDiario::FlaTcxButton5Click()
{
    DatosFiltroDiario f;
    if (!FiltroDiario(f, this)) return;
    const QSignalBlocker bloqueo(ui->chktodos);
    ui->chktodos->setChecked(true);
    ui->cbUsuario->setClave(QVariant());
    ui->cbUsuario->setEnabled(false);
    const CondicionDiario c = SentenciaDiarioBusqueda(f);
    cambiarSentencia(c.sql, c.parametros);
}

void TfrmDiario::FlaTcxButton6Click() { ListadoDiario(); }

void TfrmDiario::FlaTcxButton8Click()
{
    // Exports the grid as it stands to a temporary Excel file.
    ExportarATemporal(*ui->grDatos, FormatoExportacion::Excel, kMsgExcel);
}

void TfrmDiario::FlaTcxButton7Click() { close(); }

void TfrmDiario::AccederMayor()
{
    if (!qryDatos->activa() || qryDatos->vacia()) return;
    const QString debe = qryDatos->valor(QStringLiteral("CUENTA_DEBE")).toString();
    // Opens the ledger of the debit account, or of the credit account when the debit side is
    // empty.
    AbreMayorCuenta(CuentaVacia(debe) ? qryDatos->valor(QStringLiteral("CUENTA_HABER")).toString() : debe);
}

void TfrmDiario::Exportar(const QString& formato)
{
    const std::optional<FormatoExportacion> f = formatoDe(formato);
    if (!f) return;
    ExportarConDialogo(*ui->grDatos, *f, *f == FormatoExportacion::Excel ? kMsgExcel : kMsgFichero);
}

void TfrmDiario::AsientoPredefinido(int numero)
{
    // Checked again because the shortcut fires even while its button is disabled; the grid is
    // refreshed after the posting window closes, as it may have written entries.
    if (!HayAsientoPredefinido(numero)) return;
    predefinidos()[static_cast<size_t>(numero - 1)]();
    refrescar();
}
