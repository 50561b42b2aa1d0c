object frmAll: TForm
  Caption = 'it''s'#13#10'x' +
    #8364
  Font.Style = [fsBold, fsItalic]
  Items = <
    item
      Width = 64
    end>
  object tvw: TTreeView
    Items.NodeData = {
      0100000000000000000000000000000000000000000000000000000000045200
      6F006F007400}
  end
  object img: TImage
    Picture.Data = {07544269746D617004000000424D0000}
  end
end
