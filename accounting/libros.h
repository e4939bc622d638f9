// The books printed from the active year's journal (DIARIO): withholding (IRPF) by kind, VAT of
// issued or received invoices, fund provisions, outlays, expenses and income. One dialog serves
// them all: a date range, the user, the invoice series (not for provisions and outlays), the
// order and, for VAT, issued or received; "&Imprimir" shows the book's report in the preview.
#pragma once

#include "core/report/fuentes.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class ComboBusqueda;
class EditorFecha;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace Ui {
class TfrmLibros;
}

enum class Libro { Irpf, Iva, Provisiones, Suplidos, Gastos, Ingresos };

// What a book is asked for.
struct FiltroLibro {
    Libro libro = Libro::Gastos;
    QString tipoIrpf{};      // IRPF: "Ventas", "Nominas", "Alquileres" or "Profesionales"
    QDate desde{};           // whole days; an invalid date leaves that end open
    QDate hasta{};
    QVariant usuario{};      // USUARIOS.CODIGO; null: every user
    QVariant serie{};        // SERIE_FACTURACION.CODIGO; null: every series (provisions and outlays ignore it)
    bool emitidas = true;    // VAT: issued invoices ('V') or received ones ('C')
    bool porFecha = true;    // by date, or by the book's other order (invoice number; case file for provisions and outlays)
};

// The book's statement and its parameters.
struct SentenciaLibro {
    QString sql;
    QVariantMap parametros;
};
SentenciaLibro ConstruirSentenciaLibro(const FiltroLibro& filtro);

// The book's rows: every DIARIO column of each line plus the book's own (Importe, Nombre, NIF,
// Cliente or Descripcion_Cuenta); amounts as Currency.
informe::FuenteInforme DatosLibro(const FiltroLibro& filtro);
// The report file ("libro_gastos.fr3"...) and the data set the report reads ("fsImprimirGastos"...).
QString InformeLibro(const FiltroLibro& filtro);
QString ConjuntoLibro(Libro libro);

// The main menu's books.
void ListadoIrpf(const QString& tipo);
void ListadoIva();
// "P": fund provisions; any other kind: outlays.
void ListadoProvision(const QString& tipo);
void ListadoGastos();
void ListadoIngresos();

// The dialog of every book.
class TfrmLibros : public QDialog {
    Q_OBJECT
public:
    // tipo: the withholding kind of the IRPF book; "P" or another kind for provisions and outlays.
    TfrmLibros(Libro libro, const QString& tipo = QString(), QWidget* parent = nullptr);
    ~TfrmLibros() override;

    Libro libro() const { return m_libro; }
    QString TipoIrpf; // the withholding kind of the IRPF book
    QString cTipo;    // the provisions ("P") and outlays books' kind

    EditorFecha* edDesde() const;
    EditorFecha* edHasta() const;
    ComboBusqueda* cbUsuario() const;
    ComboBusqueda* cbSerie() const;
    QLabel* lbSerie() const;
    QGroupBox* gbOrden() const;
    QRadioButton* chkFecha() const;
    QRadioButton* chkOrden() const; // the second order
    QGroupBox* gbFacturas() const;
    QRadioButton* chkVentas() const;
    QRadioButton* chkCompras() const;
    QPushButton* btnImprimir() const;
    QPushButton* btnCerrar() const;

    // What the boxes ask for now.
    FiltroLibro filtro() const;
    // Shows the book in the preview; the dialog stays for another run.
    void btnImprimirClick();

private:
    std::unique_ptr<Ui::TfrmLibros> ui;
    Libro m_libro;
};
