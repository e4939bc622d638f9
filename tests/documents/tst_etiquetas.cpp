// Address labels: the client filter over a real database, the workbook and label-sheet files,
// the sheet geometry, and the dialog in both modes (ticks written to the clients, printing,
// recipients for the mail window).
#include "support/hoja_libro.h"
#include "support/lectura_xlsx.h"
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/data/dm.h"
#include "core/dataset/consulta.h"
#include "core/dataset/editores.h"
#include "core/dataset/rejilladatos.h"
#include "core/ui/ventanas.h"
#include "directories/tbuscar.h"
#include "documents/correo.h"
#include "documents/correo_frmmail.h"
#include "documents/etiquetas.h"
#include "documents/frmetiquetas.h"
#include "platform/escritorio.h"
#include "platform/disco_prueba.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

struct Cliente {
    int codigo;
    const char* nombre;
    QDateTime alta; // invalid: null
    const char* cp = "";
    const char* dir = "";
    const char* mail = "";
    const char* marca = "N";
};

// Writes as a unit of work of that workstation (committed when it ends).
template <class F>
void enUnidad(Tdm& m, F escribir)
{
    UnidadTrabajo u(m);
    escribir();
    u.confirmar();
}

// A client, committed.
void insertar(const Cliente& c, Tdm& m = *dm)
{
    UnidadTrabajo u(m);
    m.ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, FECHAALTA, DIRSIGLA, DIR, DIRNUM, CP, POB, PROVINCIA, MAIL, MARCA, "
               "CLIENTE_POTENCIAL) VALUES (:C, :N, :A, 'C/', :D, '12', :CP, 'BARCELONA', 'BARCELONA', :M, :MA, 'N')",
               {{"C", c.codigo}, {"N", QString::fromUtf8(c.nombre)}, {"A", c.alta.isValid() ? QVariant(c.alta) : QVariant()},
                {"D", QString::fromUtf8(c.dir)}, {"CP", QString::fromUtf8(c.cp)}, {"M", QString::fromUtf8(c.mail)},
                {"MA", QString::fromUtf8(c.marca)}});
    u.confirmar();
}

QString programa(const QString& nombre, const QStringList& argumentos)
{
    QProcess p;
    p.start(nombre, argumentos);
    if (!p.waitForFinished(20000)) return QStringLiteral("<%1 did not finish>").arg(nombre);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first sheet's cells of a workbook by reference ("B2"): their type ("s" text) and value.
struct Celda {
    QString tipo, valor;
};
QMap<QString, Celda> celdasLibro(const QString& fichero, std::string* libroXml = nullptr, std::string* estilos = nullptr)
{
    QMap<QString, Celda> r;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(fichero).constData(), ZIP_RDONLY, &err);
    if (!z) return r;
    const std::string hoja = prueba::entradaZip(z, "xl/worksheets/sheet1.xml");
    const std::string cadenas = prueba::entradaZip(z, "xl/sharedStrings.xml");
    if (libroXml) *libroXml = prueba::entradaZip(z, "xl/workbook.xml");
    if (estilos) *estilos = prueba::entradaZip(z, "xl/styles.xml");
    zip_close(z);
    pugi::xml_document dHoja, dCadenas;
    dHoja.load_string(hoja.c_str());
    dCadenas.load_string(cadenas.c_str());
    QStringList compartidas;
    for (pugi::xml_node si : dCadenas.child("sst").children("si")) compartidas << QString::fromUtf8(si.child("t").text().get());
    for (pugi::xml_node fila : dHoja.child("worksheet").child("sheetData").children("row"))
        for (pugi::xml_node c : fila.children("c")) {
            Celda celda{QString::fromUtf8(c.attribute("t").value()), QString::fromUtf8(c.child("v").text().get())};
            if (celda.tipo == "s") celda.valor = compartidas.value(celda.valor.toInt());
            r.insert(QString::fromUtf8(c.attribute("r").value()), celda);
        }
    return r;
}

QString marcaEnBase(Tdm& m, int codigo)
{
    return m.escalar("SELECT MARCA FROM CLIENTES WHERE CODIGO = :C", {{"C", codigo}}).toString();
}

} // namespace

class PruebaEtiquetas : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;
    QStringList m_abiertos;
    QMainWindow* m_principal = nullptr;
    QMdiArea* m_area = nullptr;

    QString documentos() const { return m_dir->filePath("documentos"); }

    // Codes of the rows the dialog lists, in order, and of the ticked ones.
    static QList<int> codigos(Consulta* q, bool soloMarcados = false)
    {
        q->leerTodo();
        QList<int> r;
        for (int i = 0; i < q->filasLeidas(); ++i)
            if (!soloMarcados || q->valorEn(i, "MARCA").toString() == "S") r << q->valorEn(i, "CODIGO").toInt();
        return r;
    }
    // Ticks or unticks one listed row as a click on its box does.
    static void marcar(TfrmEtiquetas& f, int codigo, bool marcado)
    {
        const int fila = codigos(f.qryDatos).indexOf(codigo);
        QVERIFY(fila >= 0);
        ModeloConsulta* m = f.grDatos()->modelo();
        QVERIFY(m->setData(m->index(fila, 0), marcado ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
    }

private slots:
    void initTestCase()
    {
        m_principal = new QMainWindow;
        m_area = new QMdiArea;
        m_principal->setCentralWidget(m_area);
        m_principal->resize(1000, 700);
        m_principal->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_principal));
        setAreaMdi(m_area);
    }
    void cleanupTestCase() { delete m_principal; }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_bd = std::make_unique<prueba::BaseDatosPrueba>();
        enUnidad(*dm, [this] { dm->ejecutar("UPDATE EMPRESA SET CARPETA_DOCUMENTOS = :C", {{"C", documentos()}}); });
        m_abiertos.clear();
        plataforma::setAbridor([this](const QString& f) {
            m_abiertos << f;
            return true;
        });
    }
    void cleanup()
    {
        for (QMdiSubWindow* sw : m_area->subWindowList()) delete sw;
        setSeleccionarDestinatarios(nullptr);
        plataforma::setAbridor(nullptr);
        m_bd.reset();
        m_dir.reset();
    }

    // ------------------------------------------------------------ the filter

    // Every value is a parameter; the upper name takes every name that begins with it, whatever
    // letter follows (MÜLLER up to "M", which a fill with 'Ú' to the width would leave out); the
    // upper date takes its whole day; an empty date is the open range; no registration date is
    // never listed.
    void filtro_data()
    {
        QTest::addColumn<QString>("desde");
        QTest::addColumn<QString>("hasta");
        QTest::addColumn<QDate>("desdeAlta");
        QTest::addColumn<QDate>("hastaAlta");
        QTest::addColumn<QList<int>>("listados");
        const QDate hoy = QDate::currentDate();
        QTest::newRow("sin filtro") << "" << "" << QDate() << QDate() << QList<int>{1, 3, 2, 4, 5, 6, 7, 8};
        QTest::newRow("desde un nombre") << "GARCIA" << "" << QDate() << QDate() << QList<int>{3, 2, 4, 5, 6, 7, 8};
        QTest::newRow("hasta un nombre y los que empiezan por él")
            << "" << "GARCIA" << QDate() << QDate() << QList<int>{1, 3, 2, 4};
        QTest::newRow("hasta una letra con diéresis detrás") << "" << "M" << QDate() << QDate() << QList<int>{1, 3, 2, 4, 5, 6};
        QTest::newRow("rango de nombres con blancos alrededor") << "  MARTIN " << " MÜLLER " << QDate() << QDate()
                                                                 << QList<int>{5, 6};
        QTest::newRow("un apóstrofo es un valor") << "O'BRIEN" << "" << QDate() << QDate() << QList<int>{7, 8};
        QTest::newRow("rango de fechas de alta") << "" << "" << QDate(2021, 1, 1) << QDate(2021, 5, 5) << QList<int>{2};
        QTest::newRow("hasta hoy entero") << "" << "" << QDate(2022, 1, 1) << hoy << QList<int>{5, 7};
        QTest::newRow("fecha cero como vacía") << "" << "" << QDate(1899, 12, 30) << QDate(1899, 12, 30)
                                               << QList<int>{1, 3, 2, 4, 5, 6, 7, 8};
    }
    void filtro()
    {
        QFETCH(QString, desde);
        QFETCH(QString, hasta);
        QFETCH(QDate, desdeAlta);
        QFETCH(QDate, hastaAlta);
        QFETCH(QList<int>, listados);
        const QDateTime hoyTarde(QDate::currentDate(), QTime(15, 30));
        for (const Cliente& c : {Cliente{1, "ALONSO RUIZ, PEDRO", QDateTime(QDate(2020, 1, 10), QTime())},
                                 Cliente{2, "GARCIA PEREZ, ANA", QDateTime(QDate(2021, 5, 5), QTime(17, 0))},
                                 Cliente{3, "GARCIA", QDateTime(QDate(2021, 6, 1), QTime())},
                                 Cliente{4, "GARCIAZ, LUIS", QDateTime(QDate(2019, 6, 1), QTime())},
                                 Cliente{5, "MARTIN SOLA, EVA", hoyTarde},
                                 Cliente{6, "MÜLLER, HANS", QDateTime(QDate(2018, 2, 2), QTime())},
                                 Cliente{7, "O'BRIEN, SEAN", hoyTarde.addDays(-1)},
                                 Cliente{8, "PEÑA LÓPEZ, JUAN", hoyTarde.addDays(400)},
                                 Cliente{9, "SIN ALTA, ROSA", QDateTime()}})
            insertar(c);

        const SentenciaEtiquetas s = SentenciaFiltroEtiquetas({desde, hasta, desdeAlta, hastaAlta});
        QVERIFY(!s.sql.contains("O'BRIEN"));
        Consulta q;
        q.setSql(s.sql);
        q.setParametros(s.parametros);
        q.abrir();
        QCOMPARE(codigos(&q), listados);
    }

    // ------------------------------------------------------------ one client's texts

    void textos()
    {
        const ClienteEtiqueta c{"PEÑA-LÓPEZ, ANA", "08001", "C/", "MAYOR-BAJA \"EL PINO\"", "12.B", "BARCELONA", "BARCELONA"};
        QCOMPARE(LineaDireccion(c), QString("C/ MAYOR-BAJA \"EL PINO\" 12.B"));
        QCOMPARE(CeldasEtiqueta(c), QStringList({"PEÑA~LÓPEZ, ANA", "08001", "C/ MAYOR~BAJA  EL PINO  12 B", "12 B", "BARCELONA",
                                                 "BARCELONA"}));
        // Labels show the address as typed.
        QCOMPARE(LineasEtiqueta(c),
                 QStringList({"PEÑA-LÓPEZ, ANA", "C/ MAYOR-BAJA \"EL PINO\" 12.B", "08001 BARCELONA", "BARCELONA"}));
        // Missing parts leave neither double blanks nor empty lines.
        const ClienteEtiqueta corto{"  RUIZ, EVA ", "", "", " SOL ", "", "", ""};
        QCOMPARE(LineaDireccion(corto), QString("SOL"));
        QCOMPARE(LineasEtiqueta(corto), QStringList({"RUIZ, EVA", "SOL"}));
        // An address typed over several lines keeps them; tabs and other control characters are
        // blanks or go, and blank lines go.
        const ClienteEtiqueta varias{"SOLÍS\tRUIZ, EVA", "28001", "C/", "Urb. Los Pinos\r\nBloque 3\n\n  Portal\x07 2", "4º", "MADRID", "MADRID"};
        QCOMPARE(LineasEtiqueta(varias),
                 QStringList({"SOLÍS RUIZ, EVA", "C/ Urb. Los Pinos", "Bloque 3", "Portal 2 4º", "28001 MADRID", "MADRID"}));
    }

    // ------------------------------------------------------------ long addresses

    static FormatoEtiquetas formatoLlamado(const QString& nombre)
    {
        QList<FormatoEtiquetas> formatos;
        QStringList cabecera;
        QString error;
        if (!LeerFormatosEtiquetas(FicheroFormatosEtiquetas(), formatos, cabecera, &error)) qWarning() << error;
        for (const FormatoEtiquetas& f : formatos)
            if (f.nombre == nombre) return f;
        return {};
    }

    // The text pdftotext reads inside one label of the sheet, with every blank and line break
    // taken out (a wrapped line is the same characters).
    static QString textoDeEtiqueta(const QString& pdf, const FormatoEtiquetas& f, int k)
    {
        const PosicionEtiqueta p = PosicionDeEtiqueta(f, k);
        auto pt = [](double mm) { return QString::number(qFloor(mm * 72 / 25.4)); };
        const QString t = programa("pdftotext", {"-raw", "-f", QString::number(p.pagina + 1), "-l", QString::number(p.pagina + 1), "-x",
                                                 pt(p.rect.x()), "-y", pt(p.rect.y()), "-W", pt(p.rect.width()), "-H",
                                                 pt(p.rect.height()), pdf, "-"});
        return QString(t).remove(QRegularExpression("\\s"));
    }

    // Long names and addresses (accents, apostrophes, a street of 70 characters, an address of
    // six lines) on every sheet format: every label fits, wrapped and set smaller where it must
    // but never below the legible letter, and the PDF holds every character of every line, each
    // in its own label.
    void etiquetasLargas_data()
    {
        QTest::addColumn<QString>("formato");
        for (const char* f : {"Formato 7x2", "Formato 7x3", "Formato 8x2", "Formato 8x3", "Formato 10x2"}) QTest::newRow(f) << f;
    }
    void etiquetasLargas()
    {
        QFETCH(QString, formato);
        const FormatoEtiquetas f = formatoLlamado(formato);
        QCOMPARE(f.nombre, formato);
        const QList<ClienteEtiqueta> clientes = {
            {"D'ARTAGNAN MÜLLER, FRANÇOISE-ÉLÉONORE DE LA TOUR", "08905", "PZ",
             "del Doctor Fleming y de los Mártires de la Independencia Nacionales", "123, 5º 2ª", "L'HOSPITALET DE LLOBREGAT",
             "BARCELONA"},
            {"O'NEILL GARCÍA-VALDECASAS, MARÍA DEL PILAR", "38001", "C/",
             "Urbanización Los Pinos de Santa María del Mar\nBloque 3, escalera B\nPortal 2", "7º Izq.", "SANTA CRUZ DE TENERIFE",
             "SANTA CRUZ DE TENERIFE"},
            {"PEÑA, ANA", "28001", "C/", "SOL", "1", "MADRID", "MADRID"},
        };
        QCOMPARE(QString(clientes[0].dirsigla + " " + clientes[0].dir).size(), 70);
        QCOMPARE(LineasEtiqueta(clientes[1]).size(), 6);
        QCOMPARE(EtiquetasQueNoCaben(clientes, f), QList<int>{});
        for (const ClienteEtiqueta& c : clientes) {
            const ComposicionEtiqueta e = ComponerEtiqueta(c, f);
            QVERIFY(e.cabe);
            QVERIFY2(e.letra >= LetraMinimaEtiquetas && e.letra <= f.letra, qPrintable(QString::number(e.letra)));
            QCOMPARE(e.lineas.join("").remove(' '), LineasEtiqueta(c).join("").remove(' '));
        }
        // The short one keeps the format's letter.
        QCOMPARE(ComponerEtiqueta(clientes[2], f).letra, f.letra);

        const QString pdf = m_dir->filePath("etiquetas.pdf");
        QString error;
        QVERIFY2(EscribirPdfEtiquetas(clientes, f, pdf, &error), qPrintable(error));
        for (int k = 0; k < clientes.size(); ++k) {
            const QString leido = textoDeEtiqueta(pdf, f, k);
            QString esperado;
            for (const QString& l : LineasEtiqueta(clientes[k])) esperado += QString(l).remove(QRegularExpression("\\s"));
            QCOMPARE(leido, esperado);
        }
    }

    // ------------------------------------------------------------ sheet formats

    // Label k of each shipped format: its page and its place on the page (mm).
    void geometria_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("pagina");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("7x2 primera") << "Formato 7x2" << 0 << 0 << QRectF(0, 0.45, 105, 42.3);
        QTest::newRow("7x2 segunda, a la derecha") << "Formato 7x2" << 1 << 0 << QRectF(105, 0.45, 105, 42.3);
        QTest::newRow("7x2 tercera, fila siguiente") << "Formato 7x2" << 2 << 0 << QRectF(0, 42.75, 105, 42.3);
        QTest::newRow("7x2 última de la hoja") << "Formato 7x2" << 13 << 0 << QRectF(105, 254.25, 105, 42.3);
        QTest::newRow("7x2 primera de la hoja 2") << "Formato 7x2" << 14 << 1 << QRectF(0, 0.45, 105, 42.3);
        QTest::newRow("7x3 última de la hoja") << "Formato 7x3" << 20 << 0 << QRectF(140, 254.25, 70, 42.3);
        QTest::newRow("7x3 hoja 2") << "Formato 7x3" << 22 << 1 << QRectF(70, 0.45, 70, 42.3);
        QTest::newRow("8x2 hoja 3") << "Formato 8x2" << 35 << 2 << QRectF(105, 37.5, 105, 37);
        QTest::newRow("8x3 última") << "Formato 8x3" << 23 << 0 << QRectF(140, 259.5, 70, 37);
        QTest::newRow("10x2 última") << "Formato 10x2" << 19 << 0 << QRectF(105, 267.3, 105, 29.7);
        QTest::newRow("10x2 hoja 2") << "Formato 10x2" << 20 << 1 << QRectF(0, 0, 105, 29.7);
    }
    void geometria()
    {
        QFETCH(QString, formato);
        QFETCH(int, k);
        QFETCH(int, pagina);
        QFETCH(QRectF, rect);
        QList<FormatoEtiquetas> formatos;
        QStringList cabecera;
        QString error;
        QVERIFY2(LeerFormatosEtiquetas(FicheroFormatosEtiquetas(), formatos, cabecera, &error), qPrintable(error));
        QCOMPARE(formatos.size(), 5);
        QCOMPARE(cabecera.size(), 6);
        const auto f = std::find_if(formatos.cbegin(), formatos.cend(), [&](const FormatoEtiquetas& x) { return x.nombre == formato; });
        QVERIFY(f != formatos.cend());
        const PosicionEtiqueta p = PosicionDeEtiqueta(*f, k);
        QCOMPARE(p.pagina, pagina);
        QVERIFY2(qAbs(p.rect.x() - rect.x()) < 1e-6 && qAbs(p.rect.y() - rect.y()) < 1e-6 && qAbs(p.rect.width() - rect.width()) < 1e-6
                     && qAbs(p.rect.height() - rect.height()) < 1e-6,
                 qPrintable(QString("%1,%2 %3x%4").arg(p.rect.x()).arg(p.rect.y()).arg(p.rect.width()).arg(p.rect.height())));
    }

    // A format that does not fit its page, or a file that is not one, is refused with its reason.
    void formatosNoValidos()
    {
        QList<FormatoEtiquetas> formatos;
        QStringList cabecera;
        QString error;
        const QString f = m_dir->filePath("etiquetas.json");
        QFile fichero(f);
        QVERIFY(fichero.open(QIODevice::WriteOnly));
        fichero.write(R"({"formatos": [{"nombre": "Formato 7x2", "filas": 7, "columnas": 2, "ancho": 106, "alto": 42.4}]})");
        fichero.close();
        QVERIFY(!LeerFormatosEtiquetas(f, formatos, cabecera, &error));
        QVERIFY(formatos.isEmpty());
        QVERIFY2(error.contains("\"Formato 7x2\"") && error.contains("no cabe"), qPrintable(error));
        QVERIFY(fichero.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fichero.write("no es json");
        fichero.close();
        QVERIFY(!LeerFormatosEtiquetas(f, formatos, cabecera, &error));
        QVERIFY2(error.contains("no es válido"), qPrintable(error));
    }

    // ------------------------------------------------------------ the dialog, label mode

    // Filtering ticks every row and writes the ticks (another workstation sees them); "Desmarcar
    // Todos" only unticks here; filtering again while "Marcar Todos" is chosen brings back the
    // stored ticks and runs no tick-all; with "Desmarcar Todos" chosen it ticks and writes again.
    void marcas()
    {
        for (int i = 1; i <= 3; ++i) insertar({i, QString("CLIENTE %1").arg(i).toUtf8().constData(), QDateTime(QDate(2020, 1, i), QTime())});
        auto otro = m_bd->segundaConexion();
        prueba::Respuestas r;
        TfrmEtiquetas f;
        QVERIFY(f.rbDesmarcarTodos()->isChecked());
        QVERIFY(!f.rbMarcarTodos()->isEnabled()); // nothing listed yet
        f.btnFiltrar()->click();
        QVERIFY(f.rbMarcarTodos()->isChecked());
        QCOMPARE(codigos(f.qryDatos, true), QList<int>({1, 2, 3}));
        for (int c : {1, 2, 3}) QCOMPARE(marcaEnBase(*otro, c), QString("S"));

        f.rbDesmarcarTodos()->click();
        QCOMPARE(codigos(f.qryDatos, true), QList<int>());
        QCOMPARE(marcaEnBase(*otro, 1), QString("S"));
        marcar(f, 2, true);
        QCOMPARE(codigos(f.qryDatos, true), QList<int>({2}));

        // "Desmarcar Todos" chosen: filtering ticks and writes every row again.
        enUnidad(*otro, [&] { otro->ejecutar("UPDATE CLIENTES SET MARCA = 'N' WHERE CODIGO = 3"); });
        f.btnFiltrar()->click();
        QCOMPARE(codigos(f.qryDatos, true), QList<int>({1, 2, 3}));
        QCOMPARE(marcaEnBase(*otro, 3), QString("S"));

        // "Marcar Todos" already chosen: the stored ticks come back, the unwritten change is
        // dropped, and client 3, unticked meanwhile at the other workstation, stays unticked.
        marcar(f, 1, false);
        enUnidad(*otro, [&] { otro->ejecutar("UPDATE CLIENTES SET MARCA = 'N' WHERE CODIGO = 3"); });
        f.btnFiltrar()->click();
        QCOMPARE(codigos(f.qryDatos, true), QList<int>({1, 2}));
        QCOMPARE(marcaEnBase(*otro, 3), QString("N"));
        QVERIFY(!f.qryDatos->hayCambiosPendientes());
        QVERIFY(r.textos().isEmpty());
    }

    // Nothing listed, nothing ticked, nothing found: told, nothing written.
    void sinDatos()
    {
        insertar({1, "ALONSO, ANA", QDateTime(QDate(2020, 1, 1), QTime())});
        prueba::Respuestas r({mrOk, mrOk, mrOk});
        TfrmEtiquetas f;
        f.btnImprimir()->click();
        f.btnFiltrar()->click();
        f.rbDesmarcarTodos()->click();
        f.btnImprimir()->click();
        f.edDesdeCliente()->setText("ZZ");
        f.btnFiltrar()->click();
        QCOMPARE(r.textos(), QStringList({"Debe seleccionar los datos que desea imprimir", "Debe seleccionar los datos que desea imprimir",
                                          "No existen registros para esta consulta."}));
        QCOMPARE(r.mostrados().at(0).tipo, int(mtInformacion));
        QCOMPARE(r.mostrados().at(2).tipo, int(mtConfirmacion));
        QVERIFY(!QFileInfo::exists(QDir(documentos()).filePath(kPdfEtiquetas)));
        QVERIFY(m_abiertos.isEmpty());
    }

    // 17 ticked clients on "Formato 7x2": two pages whose text holds every name, street line and
    // postal code (its leading zero kept), opened with the desktop's viewer; the workbook beside
    // it holds the same rows as text. An unticked client is on neither.
    void imprimir()
    {
        for (int i = 1; i <= 18; ++i)
            insertar({i, QString("CLIENTE %1").arg(i, 2, 10, QChar('0')).toUtf8().constData(), QDateTime(QDate(2020, 1, 1), QTime()),
                      QString("%1").arg(8000 + i, 5, 10, QChar('0')).toUtf8().constData(),
                      QString("MAYOR-%1").arg(i).toUtf8().constData()});
        prueba::Respuestas r;
        TfrmEtiquetas f;
        QCOMPARE(f.cbFormato()->currentText(), QString("Formato 7x2"));
        f.btnFiltrar()->click();
        QVERIFY(f.grDatos()->isColumnHidden(3) && f.grDatos()->isColumnHidden(5)); // "Codigo Postal", "Mail"
        QVERIFY(!f.grDatos()->isColumnHidden(2) && !f.btnAceptar()->isVisibleTo(&f));
        marcar(f, 18, false);
        f.btnImprimir()->click();

        const QString pdf = QDir(documentos()).filePath("ETIQUETAS.pdf");
        const QString libro = QDir(documentos()).filePath("ETIQUETAS.xlsx");
        QCOMPARE(f.ficheroPdf(), pdf);
        QCOMPARE(m_abiertos, QStringList({pdf}));
        const QString texto = programa("pdftotext", {pdf, "-"});
        QCOMPARE(texto.count('\f'), 2);
        for (int i = 1; i <= 17; ++i) {
            QVERIFY2(texto.contains(QString("CLIENTE %1").arg(i, 2, 10, QChar('0'))), qPrintable(texto));
            QVERIFY2(texto.contains(QString("C/ MAYOR-%1 12").arg(i)), qPrintable(texto));
            QVERIFY2(texto.contains(QString("%1 BARCELONA").arg(8000 + i, 5, 10, QChar('0'))), qPrintable(texto));
        }
        QVERIFY(!texto.contains("CLIENTE 18"));
        // Page 2 holds the last three.
        QVERIFY(texto.section('\f', 1, 1).contains("CLIENTE 15") && !texto.section('\f', 1, 1).contains("CLIENTE 14"));

        std::string libroXml, estilos;
        const QMap<QString, Celda> celdas = celdasLibro(libro, &libroXml, &estilos);
        QCOMPARE(celdas.value("A1").valor, QString("NOMBRE"));
        QCOMPARE(celdas.value("A2").valor, QString("CLIENTE 01"));
        QCOMPARE(celdas.value("B2").tipo, QString("s"));
        QCOMPARE(celdas.value("B2").valor, QString("08001"));
        QCOMPARE(celdas.value("C2").valor, QString("C/ MAYOR~1 12"));
        QCOMPARE(celdas.value("F18").valor, QString("BARCELONA"));
        QVERIFY(!celdas.contains("A19"));
        QVERIFY(libroXml.find("name=\"Resultado de la Consulta\"") != std::string::npos);
        QVERIFY(estilos.find("<sz val=\"8\"/>") != std::string::npos);
        // As a spreadsheet reads it: the sheet's name, the header and 17 rows, every cell text.
        const QStringList hoja = prueba::hojaLibro(libro);
        QCOMPARE(hoja.size(), 19);
        QCOMPARE(hoja.at(0), QString("Resultado de la Consulta"));
        QCOMPARE(hoja.at(2), QString("s:CLIENTE 01\ts:08001\ts:C/ MAYOR~1 12\ts:12\ts:BARCELONA\ts:BARCELONA"));
        for (const QString& fila : hoja.mid(1))
            for (const QString& celda : fila.split('\t')) QVERIFY2(celda.startsWith("s:"), qPrintable(fila));
        QVERIFY(r.textos().isEmpty());
    }

    // The documents folder on a disk with 16 KiB left (a tmpfs the test mounts) and 200 clients:
    // the user is told the sheet could not be written and why, nothing is opened, and the
    // labels printed before stay as they were.
    void imprimirEnDiscoLleno()
    {
        prueba::DiscoPrueba disco;
        if (!disco.montado()) QSKIP(qPrintable(disco.motivo()));
        enUnidad(*dm, [&] { dm->ejecutar("UPDATE EMPRESA SET CARPETA_DOCUMENTOS = :C", {{"C", disco.carpeta()}}); });
        for (int i = 1; i <= 200; ++i)
            insertar({i, QString("CLIENTE %1").arg(i, 3, 10, QChar('0')).toUtf8().constData(), QDateTime(QDate(2020, 1, 1), QTime()),
                      QString("%1").arg(8000 + i, 5, 10, QChar('0')).toUtf8().constData(), QString("MAYOR-%1").arg(i).toUtf8().constData()});
        const QString pdf = disco.ruta("ETIQUETAS.pdf");
        QVERIFY(prueba::escribirFichero(pdf, "las etiquetas de ayer"));
        QVERIFY(prepararFallo(disco, prueba::FalloDisco::LlenoAlEscribir));
        prueba::Respuestas r({mrOk});
        TfrmEtiquetas f;
        f.btnFiltrar()->click();
        f.btnImprimir()->click();
        const QString mensaje = r.ultimo().texto;
        QVERIFY2(mensaje.contains(pdf) || mensaje.contains(disco.ruta("ETIQUETAS.xlsx")), qPrintable(mensaje));
        QVERIFY2(mensaje.contains("no queda espacio en el disco"), qPrintable(mensaje));
        QVERIFY(m_abiertos.isEmpty());
        QCOMPARE(prueba::leerFichero(pdf), QByteArray("las etiquetas de ayer"));
        // The workbook, written first, may be whole; no temporary file is left.
        const QSet<QString> posibles{"ETIQUETAS.pdf", "ETIQUETAS.xlsx"};
        QVERIFY(posibles.contains(disco.nombres()));
    }

    // An address that does not fit a label even in the smallest letter: the user is told which
    // client before anything is printed; No prints nothing, Si prints the others' labels (the
    // workbook keeps every client). With only such labels there is nothing to print.
    void etiquetasQueNoCaben()
    {
        QString lineas;
        for (int i = 0; i < 40; ++i) lineas += QString(QChar('A' + i % 26)) + (i < 39 ? "\n" : "");
        insertar({1, "ALONSO, ANA", QDateTime(QDate(2020, 1, 1), QTime()), "08001", "MAYOR"});
        insertar({2, "BOSCH, JOAN", QDateTime(QDate(2020, 1, 1), QTime()), "08002", lineas.toUtf8().constData()});
        insertar({3, "CANO, EVA", QDateTime(QDate(2020, 1, 1), QTime()), "08003", "SOL"});
        const QString pdf = QDir(documentos()).filePath("ETIQUETAS.pdf");
        TfrmEtiquetas f;
        f.cbFormato()->setCurrentText("Formato 10x2");
        f.btnFiltrar()->click();
        {
            prueba::Respuestas r({mrNo});
            f.btnImprimir()->click();
            QCOMPARE(r.textos().size(), 1);
            QVERIFY2(r.ultimo().texto.contains("BOSCH, JOAN") && r.ultimo().texto.contains("Formato 10x2")
                         && !r.ultimo().texto.contains("ALONSO") && r.ultimo().texto.endsWith("¿Desea imprimir las etiquetas de los demás clientes?"),
                     qPrintable(r.ultimo().texto));
            QVERIFY(m_abiertos.isEmpty());
            QVERIFY(!QFile::exists(pdf));
        }
        {
            prueba::Respuestas r({mrSi});
            f.btnImprimir()->click();
            QCOMPARE(m_abiertos, QStringList{pdf});
            const QString texto = programa("pdftotext", {pdf, "-"});
            QVERIFY2(texto.contains("ALONSO, ANA") && texto.contains("CANO, EVA") && !texto.contains("BOSCH"), qPrintable(texto));
            const QMap<QString, Celda> libro = celdasLibro(QDir(documentos()).filePath("ETIQUETAS.xlsx"));
            QVERIFY(libro.value("A3").valor == "BOSCH, JOAN" && libro.contains("A4") && !libro.contains("A5"));
        }
        m_abiertos.clear();
        marcar(f, 1, false);
        marcar(f, 3, false);
        {
            prueba::Respuestas r({mrOk});
            f.btnImprimir()->click();
            QVERIFY2(r.ultimo().texto.contains("BOSCH, JOAN") && !r.ultimo().texto.contains("¿Desea"), qPrintable(r.ultimo().texto));
            QVERIFY(m_abiertos.isEmpty());
        }
    }

    // The name boxes' buttons open the own-client search and take the chosen name.
    void buscarNombre()
    {
        insertar({1, "ALONSO, ANA", QDateTime(QDate(2020, 1, 1), QTime())});
        insertar({2, "BENITO, LUIS", QDateTime(QDate(2020, 1, 1), QTime())});
        TfrmEtiquetas f;
        bool visto = false;
        prueba::alAparecer<TTfrmBuscar>(
            [](TTfrmBuscar* b) {
                b->qrybuscar()->localizar("CODIGO", 2);
                b->FlatButton1()->click();
                if (b->isVisible()) b->reject();
            },
            &visto);
        f.btnHastaCliente()->click();
        QVERIFY(visto);
        QCOMPARE(f.edHastaCliente()->text(), QString("BENITO, LUIS"));
    }

    // ------------------------------------------------------------ recipient mode

    void destinatarios()
    {
        insertar({1, "ALONSO, ANA", QDateTime(QDate(2020, 1, 1), QTime()), "", "", "  ana@ejemplo.es "});
        insertar({2, "BENITO, LUIS", QDateTime(QDate(2020, 1, 1), QTime()), "", "", "   "});
        insertar({3, "CASAS, EVA", QDateTime(QDate(2020, 1, 1), QTime()), "", "", "eva@ejemplo.es"});
        insertar({4, "DIAZ, JUAN", QDateTime(QDate(2020, 1, 1), QTime()), "", "", "juan@ejemplo.es"});
        prueba::Respuestas r({mrOk});
        TfrmEtiquetas f(TfrmEtiquetas::Modo::Destinatarios);
        f.show();
        QCOMPARE(f.windowTitle(), QString("Selecciona los destinatarios"));
        QVERIFY(!f.gbFormato()->isVisible() && !f.btnImprimir()->isVisible() && f.btnAceptar()->isVisible());
        for (int c : {2, 3, 4}) QVERIFY(f.grDatos()->isColumnHidden(c)); // Direccion, Codigo Postal, Poblacion
        QVERIFY(!f.grDatos()->isColumnHidden(5));                          // Mail

        f.btnAceptar()->click();
        QCOMPARE(r.textos(), QStringList({"Debe realizar previamente el filtrado de datos"}));
        QVERIFY(f.isVisible());
        f.btnFiltrar()->click();
        for (int c : {2, 3, 4}) QVERIFY(f.grDatos()->isColumnHidden(c)); // still, with rows listed
        QVERIFY(!f.grDatos()->isColumnHidden(5));
        marcar(f, 3, false);
        f.btnAceptar()->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(f.destinatarios(), QStringList({"ana@ejemplo.es", "juan@ejemplo.es"}));
    }

    // The mail window's "Destinatarios" opens the dialog in recipient mode and takes what it returns.
    void destinatariosDelCorreo()
    {
        insertar({1, "ALONSO, ANA", QDateTime(QDate(2020, 1, 1), QTime()), "", "", "ana@ejemplo.es"});
        insertar({2, "BENITO, LUIS", QDateTime(QDate(2020, 1, 1), QTime()), "", "", "luis@ejemplo.es"});
        prueba::Respuestas r;
        RegistrarServiciosCorreo();
        MostrarMail();
        TfrmMail* w = VentanaMail();
        QVERIFY(w);
        QVERIFY(w->accion("btnDestinatarios")->isEnabled());
        w->edDestinatario()->setText("antes@ejemplo.es");
        bool visto = false;
        prueba::alAparecer<TfrmEtiquetas>(
            [](TfrmEtiquetas* e) {
                QCOMPARE(e->modo(), TfrmEtiquetas::Modo::Destinatarios);
                e->btnFiltrar()->click();
                e->btnAceptar()->click();
                if (e->isVisible()) e->reject();
            },
            &visto);
        w->accion("btnDestinatarios")->trigger();
        QVERIFY(visto);
        QCOMPARE(w->edDestinatario()->text(), QString("ana@ejemplo.es;luis@ejemplo.es"));

        // Closed without accepting: nothing is appended to the caller's list.
        QStringList lista{"ya@ejemplo.es"};
        prueba::alAparecer<TfrmEtiquetas>([](TfrmEtiquetas* e) { e->btnCerrar()->click(); });
        SeleccionarDestinatarios(lista);
        QCOMPARE(lista, QStringList({"ya@ejemplo.es"}));
    }
};

PLEITORA_QTEST_MAIN(PruebaEtiquetas)
#include "tst_etiquetas.moc"
