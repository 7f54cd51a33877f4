// The UI control kit lives in this folder.
