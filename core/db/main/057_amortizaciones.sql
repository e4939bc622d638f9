-- Depreciation charges and the chart of accounts: while a charge waits to be posted, its expense
-- account (group 680, 681 or 682) and the accumulated-depreciation account it credits
-- (280-0000000, 281-0000000 or 282-0000000) keep their codes in the chart, so that the charge can
-- still be posted. Charges already posted are guarded by their journal lines.

CREATE EXCEPTION E_CUENTA_EN_AMORTIZACIONES 'No se puede eliminar esta cuenta porque la usan amortizaciones pendientes de contabilizar';

CREATE INDEX IX_AMORTIZACIONES_CUENTA ON AMORTIZACIONES (CUENTA_AMORTIZA);

SET TERM ^ ;

CREATE TRIGGER CONTA_CUENTAS_AMORTIZACIONES FOR CONTA_CUENTAS ACTIVE BEFORE UPDATE OR DELETE POSITION 1 AS
DECLARE VARIABLE V_GRUPO CHAR(3);
BEGIN
  IF (DELETING OR NEW.CUENTA <> OLD.CUENTA) THEN
  BEGIN
    IF (EXISTS (SELECT 1 FROM AMORTIZACIONES A
                WHERE A.CUENTA_AMORTIZA = OLD.CUENTA AND COALESCE(A.CONTABILIZADO, 'N') <> 'S')) THEN
      EXCEPTION E_CUENTA_EN_AMORTIZACIONES;
    IF (OLD.CUENTA IN ('280-0000000', '281-0000000', '282-0000000')) THEN
    BEGIN
      V_GRUPO = '68' || SUBSTRING(OLD.CUENTA FROM 3 FOR 1);
      IF (EXISTS (SELECT 1 FROM AMORTIZACIONES A
                  WHERE A.CUENTA_AMORTIZA STARTING WITH :V_GRUPO AND COALESCE(A.CONTABILIZADO, 'N') <> 'S')) THEN
        EXCEPTION E_CUENTA_EN_AMORTIZACIONES;
    END
  END
END^

SET TERM ; ^
